// InputFriendIDDialog: the dialog where a friend's one-time ID is typed: nine digits at most,
// digits only; OK only once one is typed. The server alone judges the ID.
#pragma once

#include "scene/friend/NativeInputDialog.h"

namespace rabbit {

class InputFriendIDDialog : public NativeInputDialog {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/FR_INPUT_ID";
    static constexpr int MAX_CHARS = 9;

    explicit InputFriendIDDialog(std::shared_ptr<platform::Sprite> nativeContainer);

    // The ID as typed.
    std::string oneTimeID() const { return text(); }
};

}  // namespace rabbit
