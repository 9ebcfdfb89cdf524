/*
 * Fills the refill offer from the layout: it registers the exchange button with its result,
 * switches that button's face to the exchange label, and writes the title, the text and the price.
 * The price is read once from the user data, so a later change does not show in an open window.
 */
#include "ui/window/HealStaminaWindow.h"

#include "ComponentID.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "platform/display/TextField.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"

namespace rabbit {

namespace {
// Shows the exchange label of the button's face and hides its "full" label.
void showExchangeLabel(const SpriteButton& button) {
    // Only a container has named children to look up; any other face is left as it is, and so is a
    // label the face lacks.
    auto face = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(button.contents());
    if (!face) return;
    if (auto exchange = face->getChildByName("labelExchange")) exchange->setVisible(true);
    if (auto full = face->getChildByName("labelFull")) full->setVisible(false);
}
}  // namespace

HealStaminaWindow::HealStaminaWindow(const UserData& userdata) : UIWindow(ComponentID::SHOP_LIFE) {
    exchangeButton = registerButton("buttonExchange", std::string(ButtonType::YES));
    showExchangeLabel(*exchangeButton);
    setTitleOverBar(Locales::text("heal_stamina_title"));
    setText("textDescription", Locales::text("heal_stamina_text"));
    setText("textNumRuby", "× " + std::to_string(userdata.staminaShopPrice()));
}

}  // namespace rabbit
