// TimelineBundle: reads our zipped animation bundles: a zip with the JSON description
// "timeline.json", the PNG atlas images and the sounds it names (docs/timeline-bundle.md).
// Every failure is a platform::Error whose message names the asset.
#pragma once

#include <memory>
#include <string>

#include "platform/codec/Bytes.h"
#include "platform/runtime/Promise.h"
#include "platform/timeline/Timeline.h"

namespace platform {

class TimelineBundle {
public:
    static constexpr const char* DESCRIPTION_ENTRY = "timeline.json";

    static std::shared_ptr<const Timeline> parse(ByteView zipBytes, const std::string& assetName);
    // Converts on a later turn and settles with the timeline or the error.
    static Promise<std::shared_ptr<const Timeline>> load(Bytes zipBytes, std::string assetName);
};

}  // namespace platform
