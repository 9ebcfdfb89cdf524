// Image: a quad showing a texture, sized to the texture (its frame, for trimmed atlas pictures),
// tinted by its vertex colours.
#pragma once

#include "platform/display/Quad.h"

namespace platform {

class Image : public Quad {
public:
    explicit Image(std::shared_ptr<Texture> texture);

    // A new texture; an image still sized by its old texture takes the new texture's size.
    void setTexture(std::shared_ptr<Texture> texture) override;
    // Sizes the image to its texture (or to a given size in points when width/height > 0).
    void readjustSize(double width = -1, double height = -1);
    // A display size of the caller's: the texture stretches over it.
    void setSize(double width, double height);

    Rectangle getBounds(const DisplayObject* targetSpace) const override;

private:
    bool sizedByTexture_ = true;
};

}  // namespace platform
