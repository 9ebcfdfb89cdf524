// MapFixture: what the map's pieces need to be built and touched in a test: a manual loop with
// its tween clock, the system group of the sample content with the map's sheet, a display tree
// that takes touches, a player whose progress and stars the test sets, and a stage tree made
// from a compact description (stages numbered 1, 2, ...; positions and names may be changed on
// the JSON).
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "data/UserData.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "stage/StageTree.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/TouchStage.h"

namespace platform {
class DisplayObject;
}

namespace testsupport {

class MapFixture {
public:
    // The kit's assets and the map's sheet.
    static const std::vector<std::string>& mapAssets();

    MapFixture();
    ~MapFixture();

    // Parses the tree (StageTreeGenerator's description, then `edit` may change the JSON) and
    // makes it the instance.
    std::shared_ptr<const rabbit::StageTree> tree(const std::string& description,
                                                  const std::function<void(nlohmann::json&)>& edit = {});
    void setStars(int stars);
    void clear(const std::string& nodeId, bool targetTime, bool noMiss);
    void receive(const std::string& nodeId);
    void unlock(const std::string& nodeId);
    void forgetProgress();
    // Frames of the loop (tweens and the buttons' polling move once each).
    void frames(int count = 1);
    // A touch held for one frame: the buttons poll, so a touch must last a frame to be seen.
    void tapAt(double x, double y);
    // Whether the object is an image of the system group's picture of that name (frame 0000).
    bool shows(const platform::DisplayObject& object, const std::string& name) const;

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock{loop};
    SampleSystemGroup system{mapAssets()};
    TouchStage stage;
    rabbit::UserData userdata;
};

}  // namespace testsupport
