// ImageButton: a texture button made from an image: its texture and its registration point
// (the back buttons, the map's side buttons, the title's game-service buttons).
#pragma once

#include <memory>

#include "ui/controll/TextureButton.h"

namespace platform {
class Image;
}

namespace rabbit {

class ImageButton : public TextureButton {
public:
    explicit ImageButton(const std::shared_ptr<platform::Image>& image);
};

}  // namespace rabbit
