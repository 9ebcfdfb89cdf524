// BGM: one music track: the decoded clip and its loop point from the catalogue's options.
#pragma once

#include <cmath>
#include <limits>
#include <memory>

#include "platform/audio/SoundClip.h"

namespace rabbit {

struct BGM {
    std::shared_ptr<const platform::SoundClip> sound;
    // Seconds; not a number when the track has no loop point.
    double marker = std::numeric_limits<double>::quiet_NaN();
    // Seconds moved at the loop point; negative jumps back.
    double span = std::numeric_limits<double>::quiet_NaN();

    bool loops() const { return !std::isnan(marker) && !std::isnan(span); }
};

}  // namespace rabbit
