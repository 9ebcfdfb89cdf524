/*
 * Builds a window around its own copy of the invitation: the remaining time is worked out once for
 * the description, and the same copy supplies the ID shown and, at a tap on share, the ID and
 * expiry date of the post.
 */
#include "scene/friend/GetIDDialog.h"

#include "assets/SystemAssets.h"
#include "locales/Locales.h"
#include "platform/display/TextField.h"
#include "platform/native/Browser.h"
#include "platform/runtime/Error.h"
#include "twitter/TwitterShareUtils.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"

namespace rabbit {

// A time already past counts as 0 minutes 0 seconds. Whole hours are cut off, so 3725 seconds give
// 62 % 60 = 2 minutes and 5 seconds.
GetIDDialog::TimeLeft GetIDDialog::timeLeft(std::int64_t secondsLeft) {
    if (secondsLeft < 0) secondsLeft = 0;
    return {static_cast<int>(secondsLeft / 60 % 60), static_cast<int>(secondsLeft % 60)};
}

GetIDDialog::GetIDDialog(const InvitationID& invitationID, InvitationID::Clock::time_point now)
    : UIWindow(COMPONENT), invitationID_(invitationID) {
    setTitleOverBar(Locales::text("publish_id_title"));
    const TimeLeft left = timeLeft(invitationID_.secondsLeft(now));
    layout->setText("textDescription", Locales::text("publish_id_text", std::to_string(left.minutes), std::to_string(left.seconds)));

    const platform::Point* g = layout->getGuidePointByName("guideName");
    if (!g) throw platform::Error(std::string("[GetIDDialog] the layout ") + COMPONENT + " has no guideName");
    idText_ = std::make_shared<platform::TextField>(
        1, 1, invitationID_.id(), platform::TextFormat(SystemAssets::FONT_ROCKNROLL, ID_FONT_SIZE, 0xFFFFFF, "center", "center"));
    // The field is created at 1 x 1 and takes its size from the text, so this must come before the
    // centring below, which halves the measured width and height.
    idText_->setAutoSize(platform::TextField::AUTO_SIZE_BOTH);
    idText_->setPosition(g->x - idText_->fieldWidth() / 2, g->y - idText_->fieldHeight() / 2);
    layout->addChild(idText_);

    registerButtonWithSound("buttonClose", std::string(ButtonType::CLOSE), std::string(SystemAssets::SE_SYS_CANCEL));
    registerButton("buttonOK", std::string(ButtonType::OK));
    addButtonEvent("buttonShare", [this](platform::Event&) {
        platform::Browser::instance().openURL(TwitterShareUtils::friendCodePostURL(invitationID_.id(), invitationID_.expireDate()));
    });
}

}  // namespace rabbit
