// Curtain: the full-view patterned backdrop of the side screens: the system group's
// "TEXTURE_TRANSITION_BG" tiled over the current view, its tiling shifted once by 50 textures.
#pragma once

#include <memory>

#include "display/ScrollImage.h"

namespace rabbit {

class Curtain : public ScrollImage {
public:
    static constexpr const char* TEXTURE = "TEXTURE_TRANSITION_BG";
    // A whole number of textures: the pattern stays aligned at the texture's origin.
    static constexpr double SHIFT_X = -50;

    Curtain();
    // The same make with another tile (the boot screen's, carried in the program).
    explicit Curtain(std::shared_ptr<platform::Texture> tile);
};

}  // namespace rabbit
