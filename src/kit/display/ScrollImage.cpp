/*
 * Repeats a texture over the image by texture coordinates alone. The size divided by the texture's
 * size gives the repeat counts, and each change of the shift wraps it, then rewrites the four
 * corners. The shift is kept as a fraction of the display size, so one texture is 1 divided by the
 * repeat count.
 */
#include "display/ScrollImage.h"

#include "platform/display/Texture.h"
#include "utils/MathEx.h"

namespace rabbit {

ScrollImage::ScrollImage(std::shared_ptr<platform::Texture> texture, double width, double height)
    : platform::Image(texture),
      divideX_(width / texture->width()),
      divideY_(height / texture->height()) {
    setSize(width, height);
    updateTexCoords();
}

void ScrollImage::setUvScrollX(double value) {
    uvScrollX_ = MathEx::repeat(value, 1 / divideX_);
    updateTexCoords();
}

void ScrollImage::setUvScrollY(double value) {
    uvScrollY_ = MathEx::repeat(value, 1 / divideY_);
    updateTexCoords();
}

void ScrollImage::scroll(double vx, double vy) {
    // With a width of 300 and a texture of 100 the count is 3: a vx of 0.5 adds 0.5 / 3, which
    // moves the left edge by 0.5 in texture coordinates.
    uvScrollX_ = MathEx::repeat(uvScrollX_ + vx / divideX_, 1 / divideX_);
    uvScrollY_ = MathEx::repeat(uvScrollY_ + vy / divideY_, 1 / divideY_);
    updateTexCoords();
}

void ScrollImage::updateTexCoords() {
    const double left = uvScrollX_ * divideX_, right = (uvScrollX_ + 1) * divideX_;
    const double top = uvScrollY_ * divideY_, bottom = (uvScrollY_ + 1) * divideY_;
    setTexCoords(0, left, top);
    setTexCoords(1, right, top);
    setTexCoords(2, left, bottom);
    setTexCoords(3, right, bottom);
}

}  // namespace rabbit
