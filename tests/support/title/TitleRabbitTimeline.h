// The title rabbit's fixture timeline, made by code: every label the title rabbit's states play,
// one after another in the label table's order, each `frames` long (the pull 110 frames and the
// watch 200, as far as they are scrubbed), over a 40 × 40 body picture and six hit parts placed
// around the rabbit's foot point (the clip's origin), identical on every frame:
//
//   hit_ear  (-20, -200) 40 × 50      hit_head (-30, -150) 60 × 50
//   hit_body (-40, -100) 80 × 70      hit_foot (-50,  -30) 100 × 30
//   hit_tail ( 40,  -70) 30 × 30      hit_base (-60, -200) 130 × 200
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/display/Geometry.h"

namespace platform {
class Timeline;
}

namespace testsupport {

struct TitleRabbitTimeline {
    // Frames of every sequence not given in `lengths`.
    int frames = 10;
    std::map<std::string, int> lengths = {{"tailDrag", 110}, {"observation", 200}};
    // Labels left out, and hit parts left out.
    std::set<std::string> withoutLabels;
    std::set<std::string> withoutParts;

    // The hit part's rectangle relative to the foot point.
    static platform::Rectangle part(const std::string& name);
    std::shared_ptr<const platform::Timeline> build(const std::string& assetName = "REEL_TITLE") const;
};

}  // namespace testsupport
