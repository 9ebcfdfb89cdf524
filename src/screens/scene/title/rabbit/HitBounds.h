// HitBounds: one touch target of the title rabbit: a named part's rectangle in rabbit space.
#pragma once

#include <string>

#include "platform/display/Geometry.h"

namespace rabbit {

struct HitBounds {
    platform::Rectangle bounds;
    std::string name;
};

}  // namespace rabbit
