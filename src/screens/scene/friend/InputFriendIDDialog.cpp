/*
 * Passes the base dialog its layout, text keys, length limit and digit filter; the behaviour comes
 * from there.
 */
#include "scene/friend/InputFriendIDDialog.h"

namespace rabbit {

InputFriendIDDialog::InputFriendIDDialog(std::shared_ptr<platform::Sprite> nativeContainer)
    : NativeInputDialog({COMPONENT, "guideID", "friend_id_title", "friend_id_text", MAX_CHARS, "0-9"},
                        std::move(nativeContainer), "") {}

}  // namespace rabbit
