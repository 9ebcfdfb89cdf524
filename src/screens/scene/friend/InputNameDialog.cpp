/*
 * Hands the base dialog its layout, text keys and length limit, with defaultName as the field's
 * first text.
 */
#include "scene/friend/InputNameDialog.h"

namespace rabbit {

InputNameDialog::InputNameDialog(std::shared_ptr<platform::Sprite> nativeContainer, const std::string& defaultName)
    : NativeInputDialog({COMPONENT, "guideName", "input_name_title", "input_name_text", MAX_CHARS, ""},
                        std::move(nativeContainer), defaultName) {}

}  // namespace rabbit
