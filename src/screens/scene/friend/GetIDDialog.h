// GetIDDialog: shows a one-time friend ID with the time it has left (minutes and seconds of the
// last hour, taken once when the dialog is built: no running countdown) and a share button that
// opens the social network's post of the ID in the system browser and leaves the dialog open.
// Results: "BUTTON_OK", "BUTTON_CLOSE".
#pragma once

#include <memory>

#include "friend/InvitationID.h"
#include "ui/window/UIWindow.h"

namespace platform {
class TextField;
}

namespace rabbit {

class GetIDDialog : public UIWindow {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/FR_GET_ID";
    static constexpr double ID_FONT_SIZE = 48;

    explicit GetIDDialog(const InvitationID& invitationID,
                         InvitationID::Clock::time_point now = InvitationID::Clock::now());

    // The minutes (whole hours dropped) and seconds of a time left, as the description shows them.
    struct TimeLeft {
        int minutes;
        int seconds;
    };
    static TimeLeft timeLeft(std::int64_t secondsLeft);

    const std::shared_ptr<platform::TextField>& idText() const { return idText_; }

private:
    InvitationID invitationID_;
    std::shared_ptr<platform::TextField> idText_;
};

}  // namespace rabbit
