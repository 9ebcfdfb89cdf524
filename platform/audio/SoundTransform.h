// SoundTransform: the volume and pan a channel plays with.
#pragma once

#include <algorithm>

namespace platform {

struct SoundTransform {
    double volume = 1.0;  // 0 silent .. 1 full
    double pan = 0.0;     // -1 left only .. 0 centre .. 1 right only

    // Gains per side: full volume on both sides at the centre; panning fades the other side out.
    double leftGain() const { return std::clamp(volume, 0.0, 1.0) * std::min(1.0, 1.0 - std::clamp(pan, -1.0, 1.0)); }
    double rightGain() const { return std::clamp(volume, 0.0, 1.0) * std::min(1.0, 1.0 + std::clamp(pan, -1.0, 1.0)); }
};

}  // namespace platform
