/*
 * Runs the takeover by a typed code: the field's change event switches YES on and off, YES calls
 * takeOver(), and that chains the sign-up, the takeover steps and the change of scene into one
 * exclusive command. The text field hangs on nativeContainer and not on the layout, so this class
 * places it by hand, hides it during the takeover and removes it in dispose().
 */
#include "scene/MigrationInputIDScene.h"

#include "locales/Locales.h"
#include "mig/TakeoverTransaction.h"
#include "scene/MigrationCompleteScene.h"
#include "scene/MigrationServiceSelectScene.h"
#include "scene/TakeoverSteps.h"
#include "ui/controll/SpriteButton.h"
#include "utils/createField.h"

namespace rabbit {

MigrationInputIDScene::MigrationInputIDScene(std::shared_ptr<UserData> userdata)
    : MigrationScreen(std::move(userdata), LAYOUT, LAYOUT_OFFSET_X), economy_(*this) {
    layout_->enableHTMLText("textDescription1");
    setTitle(Locales::text("mig_g_title"));
    layout_->setText("textDescription0", Locales::text("mig_g_text0"));
    layout_->setText("textDescription1", Locales::text("mig_g_text1"));
    layout_->setTextAlign("textDescription0", "left", "top");
    layout_->setTextAlign("textDescription1", "left", "top");
    layout_->addButtonEvent("buttonNO", [this](platform::Event&) {
        auto user = userdata_;
        leaveTo([user] { return std::make_unique<MigrationServiceSelectScene>(user); });
    }, std::string("SE_SYS_CANCEL"));
    auto yes = layout_->button("buttonYES");
    layout_->addButtonEvent("buttonYES", [this](platform::Event&) { takeOver(); });
    // The field starts empty and no change event has come yet, so the button has to be disabled
    // here.
    yes->setEnabled(false);

    field_ = createField("", FIELD_WIDTH, CODE_LENGTH);
    field_->setRestrict("0-9");
    // The guide is in the layout's own units; the layout stands centred on the view.
    platform::Point guide;
    if (const platform::Point* g = layout_->getGuidePointByName("guideCode")) guide = *g;
    // Position minus pivot gives the layout's origin on the view, and half the field's size
    // centres the field on the guide. With x 400, pivot 300, guide 250 and a field 300 wide, the
    // left edge falls at 400 - 300 + 250 - 150 = 200.
    field_->setPosition(layout_->x() - layout_->pivotX() + guide.x - field_->fieldWidth() / 2,
                        layout_->y() - layout_->pivotY() + guide.y - field_->fieldHeight() / 2);
    // Held weakly, so that the listener on the field does not keep the button alive.
    std::weak_ptr<SpriteButton> weakYes = yes;
    field_->addEventListener(platform::TextInputField::CHANGE, lifetime(), [this, weakYes](platform::Event&) {
        if (auto b = weakYes.lock()) b->setEnabled(!field_->text().empty());
    });
    nativeContainer->addChild(field_);
}

MigrationInputIDScene::~MigrationInputIDScene() {
    // Skips the teardown when dispose() has already run.
    if (!isDisposed()) MigrationInputIDScene::dispose();
}

void MigrationInputIDScene::takeOver() {
    using Done = platform::Promise<void>;
    const std::string code = field_->text();
    if (code.empty()) return;
    // The two outcomes below that keep the scene, no user id and no adoption, each have to show
    // the field again.
    field_->setVisible(false);
    auto user = userdata_;
    auto command = economy_.game_signup(user).then([this, user, code](const std::optional<std::string>& id) -> Done {
        if (!id) {
            field_->setVisible(true);
            return Done::resolved();
        }
        return bound(TakeoverSteps::takeOver(*this, user, TakeoverTransaction::TAKEOVER_CODE, code))
            .then([this, user](bool adopted) {
                if (adopted) leaveTo([user] { return std::make_unique<MigrationCompleteScene>(user); });
                // Otherwise the field comes back with the digits typed, so that the player can
                // correct them.
                else field_->setVisible(true);
            });
    });
    exclusiveCommand(command).done();
}

void MigrationInputIDScene::dispose() {
    if (isDisposed()) return;
    if (field_) nativeContainer->removeChild(field_.get());
    economy_.dispose();
    MigrationScreen::dispose();
}

}  // namespace rabbit
