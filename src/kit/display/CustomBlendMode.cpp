/*
 * Registers three blend modes, each as a source factor followed by a destination factor; the
 * result is source × first + destination × second.
 */
#include "display/CustomBlendMode.h"

#include "platform/display/BlendMode.h"

namespace rabbit {

void CustomBlendMode::registerAll() {
    using platform::BlendFactor;
    using platform::BlendMode;
    BlendMode::registerMode(CUSTOM_ADD, BlendFactor::SourceAlpha, BlendFactor::One);
    BlendMode::registerMode(CUSTOM_MULTIPLY, BlendFactor::DestinationColor, BlendFactor::Zero);
    BlendMode::registerMode(CUSTOM_MASK, BlendFactor::Zero, BlendFactor::SourceAlpha);
}

}  // namespace rabbit
