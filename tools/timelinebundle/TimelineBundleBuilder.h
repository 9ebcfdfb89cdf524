// TimelineBundleBuilder: packs a TimelineSource's pictures into atlases and writes the bundle zip
// (timeline.json, atlas PNGs, sounds). Used by the `timelinebundle` tool and by test fixtures.
#pragma once

#include "platform/codec/Bytes.h"
#include "tools/timelinebundle/TimelineSource.h"

namespace tools {

class TimelineBundleBuilder {
public:
    // Largest atlas side; pictures that do not fit together start another atlas.
    static constexpr int ATLAS_SIZE = 2048;
    // Transparent pixels between pictures, so bilinear sampling never bleeds.
    static constexpr int PADDING = 2;

    static platform::Bytes buildZip(const TimelineSource& source);
};

}  // namespace tools
