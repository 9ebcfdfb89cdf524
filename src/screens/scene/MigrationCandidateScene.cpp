/*
 * Lets the player pick one of the migration candidates it was given, or go back to the service
 * selection. The constructor fills the layout and builds the list; a row's select event leads on
 * to the confirmation scene with the chosen candidate, the service and the whole candidate list.
 * Both exits go through leaveTo.
 */
#include "scene/MigrationCandidateScene.h"

#include <any>

#include "locales/Locales.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"
#include "scene/MigrationDataConfirmScene.h"
#include "scene/MigrationListTableController.h"
#include "scene/MigrationServiceSelectScene.h"
#include "ui/controll/SpriteButton.h"
#include "ui/utils/playSystemSound.h"

namespace rabbit {

MigrationCandidateScene::MigrationCandidateScene(std::shared_ptr<UserData> userdata, int service,
                                                 std::vector<MigrationCandidate> candidates)
    : MigrationScreen(std::move(userdata), LAYOUT), service_(service), candidates_(std::move(candidates)) {
    setTitle(Locales::text("mig_h1_title"));
    layout_->setText("textDescription", Locales::text("mig_h1_text"));
    layout_->setTextAlign("textDescription", "left", "top");
    layout_->addButtonEvent("buttonClose", [this](platform::Event&) { back(); });
    // back() plays the cancel sound, so the button's own is switched off.
    layout_->button("buttonClose")->setPlaySE(false);
    const platform::Rectangle* area = layout_->getGuideAreaByName("area$contents");
    if (!area) throw platform::Error("[MigrationCandidateScene] the layout has no area$contents");
    list_ = std::make_shared<MigrationListTableController>(candidates_, *area);
    list_->addEventListener(MigrationListTableController::SELECT, lifetime(), [this](platform::Event& e) {
        const auto chosen = std::any_cast<MigrationCandidate>(e.data());
        // The factory given to leaveTo captures copies instead of `this`, so making the next scene
        // does not depend on this one's members.
        auto user = userdata_;
        const int service = service_;
        auto all = candidates_;
        leaveTo([user, service, chosen, all] { return std::make_unique<MigrationDataConfirmScene>(user, service, chosen, all); });
    });
    layout_->addChild(list_->getView());
    enableBack([this] { back(); });
}

MigrationCandidateScene::~MigrationCandidateScene() {
    if (!isDisposed()) MigrationCandidateScene::dispose();
}

void MigrationCandidateScene::back() {
    playSystemSound("SE_SYS_CANCEL");
    auto user = userdata_;
    leaveTo([user] { return std::make_unique<MigrationServiceSelectScene>(user); });
}

void MigrationCandidateScene::onUpdate() {
    // No null check is needed: the constructor either sets list_ or throws.
    list_->update();
    list_->draw();
}

void MigrationCandidateScene::dispose() {
    if (isDisposed()) return;
    // The list goes first, while the layout that holds its view still stands.
    if (list_) list_->dispose();
    MigrationScreen::dispose();
}

}  // namespace rabbit
