// PopupWindow: the standard dialog around any content: yes/no, OK/quit, back/OK, OK only or no
// button at all, small or large (the window kinds are components of the system design document),
// with an optional title and a close button shown only when the dialog is backable.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/window/UIWindow.h"

namespace rabbit {

class PopupWindow : public UIWindow {
public:
    static constexpr const char* DECIDE_YES_LARGE = "COMPONENTS/DG_DECIDE_N_L";
    static constexpr const char* DECIDE_YES_SMALL = "COMPONENTS/DG_DECIDE_N_S";
    static constexpr const char* DECIDE_OK_LARGE = "COMPONENTS/DG_DECIDE_Y_L";
    static constexpr const char* DECIDE_OK_SMALL = "COMPONENTS/DG_DECIDE_Y_S";
    static constexpr const char* CONFIRM_LARGE = "COMPONENTS/DG_CONFIRM_L";
    static constexpr const char* CONFIRM_SMALL = "COMPONENTS/DG_CONFIRM_S";
    static constexpr const char* TERMINATE_LARGE = "COMPONENTS/DG_TERMINATE_L";
    static constexpr const char* TERMINATE_SMALL = "COMPONENTS/DG_TERMINATE_S";
    static constexpr const char* BACK_OK_LARGE = "COMPONENTS/DG_DECIDE_M_L";
    static constexpr const char* BACK_OK_SMALL = "COMPONENTS/DG_DECIDE_M_S";
    // The birthday dialog (BirthdayCheckWindow): no buttons but its close button of its own.
    static constexpr const char* BIRTHDAY = "COMPONENTS/BIRTHDAY";

    static constexpr double CONTENTS_X = 80;
    static constexpr double CONTENTS_Y = 210;
    // Without a title the contents move up into its place.
    static constexpr double UNTITLED_RAISE = 90;
    // Between the contents and the buttons below them (or the frame's foot without buttons).
    static constexpr double CONTENTS_GAP = 20;

    // A kind that is none of the above is an error naming it.
    PopupWindow(const std::string& windowType, std::optional<std::string> title,
                std::shared_ptr<platform::DisplayObject> contents, bool backable);

    const std::shared_ptr<platform::DisplayObject>& contents() const { return contents_; }
    // Puts contents in place of the present ones (none: empty), shrunk (never grown) to stay
    // inside contentsBox().
    void setContents(std::shared_ptr<platform::DisplayObject> contents);
    // Where the contents may stand, in the layout's units: from their place, as far from the
    // frame's right edge as they start from its left, down to the buttons.
    const platform::Rectangle& contentsBox() const { return box_; }

private:
    std::shared_ptr<platform::DisplayObject> contents_;
    platform::Rectangle box_;
};

}  // namespace rabbit
