/*
 * Adds the price of continuing to the layout's continue button, as a glowing text that is a child
 * of the button and so moves with it.
 */
#include "ui/window/GameStageFailedWindow.h"

#include <string>

#include "ComponentID.h"
#include "assets/SystemAssets.h"
#include "platform/display/FragmentFilter.h"
#include "platform/display/TextField.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"

namespace rabbit {

GameStageFailedWindow::GameStageFailedWindow(std::int32_t continuePrice) : UIWindow(ComponentID::G_FAILED) {
    auto button = layout->button("buttonContinue");
    // Measured in the button's own coordinates, where the label will be placed, and before the
    // label is added, so that it cannot widen the result.
    const platform::Rectangle face = button->getBounds(button.get());
    platform::TextFormat format(SystemAssets::FONT_ROCKNROLL, PRICE_SIZE, PRICE_COLOR);
    format.bold = true;
    price_ = std::make_shared<platform::TextField>(PRICE_WIDTH, PRICE_HEIGHT, "×" + std::to_string(continuePrice), format);
    // Left of the face's centre, vertically centred on it.
    price_->setPosition(face.x + face.width / 2 - PRICE_WIDTH, face.y + (face.height - PRICE_HEIGHT) / 2);
    price_->setFilter(std::make_shared<platform::GlowFilter>(PRICE_GLOW, 1, 2, 3));
    // Keeps the label from becoming the target of a touch meant for the button.
    price_->setTouchable(false);
    button->addChild(price_);
}

}  // namespace rabbit
