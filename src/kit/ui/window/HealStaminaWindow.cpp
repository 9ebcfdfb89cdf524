#include "ui/window/HealStaminaWindow.h"

#include "ComponentID.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "platform/display/TextField.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"
#include "utils/centering.h"

namespace rabbit {

namespace {
// Shows the exchange label of the button's face and hides its "full" label.
void showExchangeLabel(const SpriteButton& button) {
    auto face = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(button.contents());
    if (!face) return;
    if (auto exchange = face->getChildByName("labelExchange")) exchange->setVisible(true);
    if (auto full = face->getChildByName("labelFull")) full->setVisible(false);
}
}  // namespace

HealStaminaWindow::HealStaminaWindow(const UserData& userdata) : UIWindow(ComponentID::SHOP_LIFE) {
    exchangeButton = registerButton("buttonExchange", std::string(ButtonType::YES));
    showExchangeLabel(*exchangeButton);
    setText("textTitle", Locales::text("heal_stamina_title"));
    auto title = getTextField("textTitle");
    centering(*title);
    // Over the middle of its title bar: the view's centre is the layout's only for a layout as wide
    // as the view.
    auto bar = layout->getChildByName("titleBackground");
    platform::Rectangle b = bar ? bar->bounds() : layout->bounds();
    title->setX(b.x + b.width / 2);
    setText("textDescription", Locales::text("heal_stamina_text"));
    setText("textNumRuby", "× " + std::to_string(userdata.staminaShopPrice()));
}

}  // namespace rabbit
