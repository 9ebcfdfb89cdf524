// ScrollImage: an image whose texture (made with wrap-around sampling) repeats over the image's
// own size and can be shifted with wrap-around, in whole and fractional textures.
#pragma once

#include <memory>

#include "platform/display/Image.h"

namespace rabbit {

class ScrollImage : public platform::Image {
public:
    ScrollImage(std::shared_ptr<platform::Texture> texture, double width, double height);

    // The shift as a fraction of the display size, kept within one texture.
    double uvScrollX() const { return uvScrollX_; }
    double uvScrollY() const { return uvScrollY_; }
    void setUvScrollX(double value);
    void setUvScrollY(double value);
    // Shifts the texture by vx texture widths and vy texture heights, whatever the repeat counts.
    void scroll(double vx, double vy);

private:
    void updateTexCoords();

    double divideX_;
    double divideY_;
    double uvScrollX_ = 0;
    double uvScrollY_ = 0;
};

}  // namespace rabbit
