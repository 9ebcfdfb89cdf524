/*
 * Offers the menu's two roads and keeps the place of entry in a RunState held by
 * ApplicationContext. The scenes of this flow replace one another, so a member of the scene would
 * be lost on the way; MigrationScreen::returnState() reads the value back through FROM().
 */
#include "scene/MigrationScene.h"

#include "core/ApplicationContext.h"
#include "core/ApplicationInitializer.h"
#include "locales/Locales.h"
#include "scene/MigrationPublishIDScene.h"
#include "scene/MigrationServiceSelectScene.h"
#include "ui/controll/SpriteButton.h"
#include "ui/utils/playSystemSound.h"

namespace rabbit {

int MigrationScene::FROM() { return ApplicationContext::current().state<RunState>().from; }

MigrationScene::MigrationScene(std::shared_ptr<UserData> userdata, int from) : MigrationScreen(std::move(userdata), LAYOUT) {
    // After an entry with 1, a menu rebuilt with the default -1 leaves the 1 in place, while a
    // later entry with 0 overwrites it.
    if (from != -1) ApplicationContext::current().state<RunState>().from = from;
    setTitle(Locales::text("mig_a_title"));
    layout_->setText("textDescription", Locales::text("mig_a_text"));
    layout_->setTextAlign("textDescription", "left", "top");
    layout_->addButtonEvent("buttonClose", [this](platform::Event&) { back(); });
    // back() plays the cancel sound itself, for the button and the back key alike, so the button's
    // own sound is switched off to avoid hearing two.
    layout_->button("buttonClose")->setPlaySE(false);
    layout_->addButtonEvent("buttonPublish", [this](platform::Event&) {
        auto user = userdata_;
        leaveTo([user] { return std::make_unique<MigrationPublishIDScene>(user); });
    });
    auto takeover = layout_->button("buttonHikitsugu");
    // An account the server reported as moved away can only publish a code again.
    if (ApplicationInitializer::hasUserAuthorizeError()) {
        takeover->setEnabled(false);
    } else {
        layout_->addButtonEvent("buttonHikitsugu", [this](platform::Event&) {
            auto user = userdata_;
            leaveTo([user] { return std::make_unique<MigrationServiceSelectScene>(user); });
        });
    }
    enableBack([this] { back(); });
}

void MigrationScene::back() {
    lockScreen(true);
    playSystemSound("SE_SYS_CANCEL");
    leaveToTitle();
}

}  // namespace rabbit
