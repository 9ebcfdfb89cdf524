/*
 * Puts up the choice of proofs for a takeover and wires each button to the scene it opens. The
 * platform decides twice: for the layout, which is named before the base class is built, and for
 * the second description. Every way out goes through leaveTo with a factory that makes the next
 * scene.
 */
#include "scene/MigrationServiceSelectScene.h"

#include "core/Terminal.h"
#include "locales/Locales.h"
#include "scene/MigrationGoogleScene.h"
#include "scene/MigrationInputIDScene.h"
#include "scene/MigrationScene.h"
#include "scene/MigrationTwitterScene.h"
#include "ui/controll/SpriteButton.h"
#include "ui/utils/playSystemSound.h"

namespace rabbit {

namespace {
bool onIos() { return std::string(Terminal::PLATFORM) == "1"; }
}  // namespace

std::string MigrationServiceSelectScene::layoutName() { return std::string("COMPONENTS/MIG_C_0_") + (onIos() ? "IOS" : "AND"); }

MigrationServiceSelectScene::MigrationServiceSelectScene(std::shared_ptr<UserData> userdata)
    : MigrationScreen(std::move(userdata), layoutName()) {
    setTitle(Locales::text("mig_c_title"));
    layout_->setText("textDescription0", Locales::text("mig_c_text0"));
    layout_->setText("textDescription1", Locales::text(std::string("mig_c_text1_") + (onIos() ? "ios" : "and")));
    layout_->setTextAlign("textDescription0", "left", "top");
    layout_->setTextAlign("textDescription1", "left", "top");
    layout_->addButtonEvent("buttonClose", [this](platform::Event&) { back(); });
    // back() plays the cancel sound itself, for the back key as well as for this button, so the
    // button's own sound is off and a tap is not heard twice.
    layout_->button("buttonClose")->setPlaySE(false);
    // The factories hold their own reference to the user data instead of reading it through this
    // scene.
    auto user = userdata_;
    layout_->addButtonEvent("buttonCode", [this, user](platform::Event&) {
        leaveTo([user] { return std::make_unique<MigrationInputIDScene>(user); });
    });
    layout_->addButtonEvent("buttonTwitter", [this, user](platform::Event&) {
        leaveTo([user] { return std::make_unique<MigrationTwitterScene>(user); });
    });
    layout_->addButtonEvent("buttonPlatformService", [this, user](platform::Event&) {
        leaveTo([user] { return std::make_unique<MigrationGoogleScene>(user); });
    });
    enableBack([this] { back(); });
}

void MigrationServiceSelectScene::back() {
    playSystemSound("SE_SYS_CANCEL");
    auto user = userdata_;
    leaveTo([user] { return std::make_unique<MigrationScene>(user); });
}

}  // namespace rabbit
