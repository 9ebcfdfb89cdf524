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

    // A kind that is none of the above is an error naming it.
    PopupWindow(const std::string& windowType, std::optional<std::string> title,
                std::shared_ptr<platform::DisplayObject> contents, bool backable);

    const std::shared_ptr<platform::DisplayObject>& contents() const { return contents_; }

private:
    std::shared_ptr<platform::DisplayObject> contents_;
};

}  // namespace rabbit
