// TimelineDecoder: a timeline animation bundle entry (signed), served by getReelTimeline.
#pragma once

#include "assets/AssetDecoder.h"

namespace rabbit {

class TimelineDecoder : public AssetDecoder {
public:
    platform::Promise<void> decode(const Asset& entry, AssetProvider& provider) override;
};

}  // namespace rabbit
