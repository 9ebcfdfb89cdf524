/*
 * Keeps a quad's corners in step with its texture until the caller gives a size, after which the
 * texture stretches over that size. sizedByTexture_ records which of the two holds: readjustSize
 * sets or clears it, setSize clears it, setTexture resizes only while it is set, and getBounds
 * then reports the whole frame.
 */
#include "platform/display/Image.h"

#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"

namespace platform {

Image::Image(std::shared_ptr<Texture> texture) : Quad(1, 1) {
    if (!texture) throw Error::named("ArgumentError", "[Image] an image needs a texture");
    Quad::setTexture(std::move(texture));
    readjustSize();
}

void Image::setTexture(std::shared_ptr<Texture> texture) {
    if (!texture) throw Error::named("ArgumentError", "[Image] an image needs a texture");
    if (texture == texture_) return;
    Quad::setTexture(std::move(texture));
    if (sizedByTexture_) readjustSize();
}

void Image::readjustSize(double width, double height) {
    const Texture& t = *texture_;
    if (width > 0 || height > 0) {
        Quad::setSize(width > 0 ? width : t.frameWidth(), height > 0 ? height : t.frameHeight());
        sizedByTexture_ = false;
        return;
    }
    double x0 = 0, y0 = 0;
    if (t.frame()) {
        // The frame's origin is relative to the stored picture, so its negation places the trimmed
        // pixels inside the frame: x = -2 puts the left corners at 2.
        x0 = -t.frame()->x;
        y0 = -t.frame()->y;
    }
    positions_ = {Point{x0, y0}, Point{x0 + t.width(), y0}, Point{x0, y0 + t.height()},
                  Point{x0 + t.width(), y0 + t.height()}};
    sizedByTexture_ = true;
}

void Image::setSize(double width, double height) {
    Quad::setSize(width, height);
    sizedByTexture_ = false;
}

Rectangle Image::getBounds(const DisplayObject* targetSpace) const {
    if (sizedByTexture_ && texture_->frame())
        return transformedBounds(Rectangle(0, 0, texture_->frame()->width, texture_->frame()->height), targetSpace);
    return Quad::getBounds(targetSpace);
}

}  // namespace platform
