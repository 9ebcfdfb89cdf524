/*
 * Hands its image to TextureButton and adds no behaviour of its own.
 */
#include "ui/controll/ImageButton.h"

namespace rabbit {

ImageButton::ImageButton(const std::shared_ptr<platform::Image>& image) : TextureButton(image) {}

}  // namespace rabbit
