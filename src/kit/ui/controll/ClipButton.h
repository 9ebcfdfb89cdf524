// ClipButton: a texture button made from one frame of a frame clip, with the clip's registration
// point (the play screen's item and pause buttons, the title's settings button).
#pragma once

#include <memory>

#include "ui/controll/TextureButton.h"

namespace platform {
class MovieClip;
}

namespace rabbit {

class ClipButton : public TextureButton {
public:
    explicit ClipButton(const std::shared_ptr<platform::MovieClip>& clip, int frame = 0);
};

}  // namespace rabbit
