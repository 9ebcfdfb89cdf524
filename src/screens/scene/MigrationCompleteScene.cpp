/*
 * Fills in the closing texts, hides the close button and wires OK to a BootScene that is built
 * without this screen's player object, so nothing held in userdata_ is handed on.
 */
#include "scene/MigrationCompleteScene.h"

#include "locales/Locales.h"
#include "scene/BootScene.h"

namespace rabbit {

MigrationCompleteScene::MigrationCompleteScene(std::shared_ptr<UserData> userdata)
    : MigrationScreen(std::move(userdata), LAYOUT) {
    setTitle(Locales::text("mig_g3_title"));
    layout_->setText("textDescription", Locales::text("mig_g3_text"));
    layout_->setTextAlign("textDescription", "left", "top");
    layout_->hide("buttonClose");
    layout_->addButtonEvent("buttonOK", [this](platform::Event&) { leaveTo([] { return std::make_unique<BootScene>(); }); });
}

}  // namespace rabbit
