// Badge: the count bubble drawn on an item icon: a three-slice bubble that widens with its number,
// centred on its position. It takes no touches.
#pragma once

#include <memory>

#include "platform/display/Sprite.h"

namespace platform {
class Scale3Image;
class TextField;
}

namespace rabbit {

class Badge : public platform::Sprite {
public:
    static constexpr const char* TEXTURE = "IMAGE_BADGE0000";
    static constexpr double LEFT_CAP = 26;
    static constexpr double MIN_WIDTH = 52;
    static constexpr double TEXT_SIZE = 32;
    // The bubble is this much wider than its text.
    static constexpr double TEXT_MARGIN = 26;

    Badge();

    // The number shown; the bubble is at least 52 wide, else the text's width and 26.
    int num() const;
    void setNum(int value);

    const std::shared_ptr<platform::Scale3Image>& image() const { return image_; }
    const std::shared_ptr<platform::TextField>& text() const { return text_; }

private:
    std::shared_ptr<platform::Scale3Image> image_;
    std::shared_ptr<platform::TextField> text_;
};

}  // namespace rabbit
