// InputNameDialog: the dialog where the player's friend name is typed: 25 characters of any kind
// at most, starting from the name given; OK only while the field is not empty.
#pragma once

#include "scene/friend/NativeInputDialog.h"

namespace rabbit {

class InputNameDialog : public NativeInputDialog {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/FR_INPUT_NAME";
    static constexpr int MAX_CHARS = 25;

    InputNameDialog(std::shared_ptr<platform::Sprite> nativeContainer, const std::string& defaultName);

    // The name as typed.
    std::string userName() const { return text(); }
};

}  // namespace rabbit
