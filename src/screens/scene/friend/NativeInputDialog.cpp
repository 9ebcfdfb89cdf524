/*
 * Runs a window whose text is typed in a native field held outside the window's own layout. The
 * constructor makes the field and ties OK to its content, and show places it once the drop-in
 * tween completes. The change listener and that completion both hang on lifetime_, which dispose
 * and the destructor end so that neither calls back into a dead dialog.
 */
#include "scene/friend/NativeInputDialog.h"

#include "assets/SystemAssets.h"
#include "locales/Locales.h"
#include "platform/display/TextField.h"
#include "platform/display/TextInputField.h"
#include "platform/runtime/Error.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"
#include "utils/createField.h"

namespace rabbit {

NativeInputDialog::NativeInputDialog(const Rules& rules, std::shared_ptr<platform::Sprite> nativeContainer,
                                     const std::string& initialText)
    : UIWindow(rules.component), rules_(rules), nativeContainer_(std::move(nativeContainer)) {
    if (!nativeContainer_)
        throw platform::Error::named("ArgumentError", std::string("[") + rules.component + "] a native container is needed");
    setTitleOverBar(Locales::text(rules.titleKey));
    layout->setText("textDescription", Locales::text(rules.descriptionKey));
    registerButton("buttonOK", std::string(ButtonType::OK));
    registerButtonWithSound("buttonClose", std::string(ButtonType::CLOSE), std::string(SystemAssets::SE_SYS_CANCEL));
    field_ = createField(initialText, FIELD_WIDTH, rules.maxChars);
    if (*rules.restrict) field_->setRestrict(rules.restrict);
    field_->addEventListener(platform::TextInputField::CHANGE, lifetime_.token(), [this](platform::Event&) { evaluateOK(); });
    // The change listener covers later edits; this call sets OK for the initial text.
    evaluateOK();
}

NativeInputDialog::~NativeInputDialog() { lifetime_.end(); }

void NativeInputDialog::show() {
    UIWindow::show();
    tween.completion().bind(lifetime_.token()).then([this] {
        // Closing may have begun during the drop-in, and the field must not appear over a leaving
        // window.
        if (!isClosing()) placeField();
    });
}

void NativeInputDialog::placeField() {
    const platform::Point* g = layout->getGuidePointByName(rules_.guide);
    if (!g) throw platform::Error(std::string("[NativeInputDialog] the layout ") + rules_.component + " has no " + rules_.guide);
    // The field is not a child of the layout, so the layout's position is added: layout x 100,
    // guide x 300 and width 400 give x 200.
    field_->setPosition(layout->x() + g->x - field_->fieldWidth() / 2, layout->y() + g->y - field_->fieldHeight() / 2);
    nativeContainer_->addChild(field_);
}

void NativeInputDialog::evaluateOK() { layout->button("buttonOK")->setEnabled(!field_->text().empty()); }

std::string NativeInputDialog::text() const { return field_->text(); }

void NativeInputDialog::dispose() {
    lifetime_.end();
    UIWindow::dispose();
}

}  // namespace rabbit
