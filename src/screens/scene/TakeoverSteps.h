// TakeoverSteps: the takeover transaction as a screen runs it: the start (its refusal or a failed
// request said in a small dialog, nothing written), then the commit of what the start wrote to the
// device record, sent again after every failed request once the player has closed the message,
// until the server answers. The records themselves are TakeoverTransaction's.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/Promise.h"

namespace rabbit {

class SceneHost;
class UserData;

class TakeoverSteps {
public:
    TakeoverSteps() = delete;

    // Resolves true when the account was adopted (the caller shows the complete screen), false
    // when the start or the commit was refused or the start failed (the reason was shown).
    static platform::Promise<bool> takeOver(SceneHost& scene, std::shared_ptr<UserData> user, int service,
                                            const std::string& to);
    // The commit of the pending transaction, as above.
    static platform::Promise<bool> commit(SceneHost& scene, std::shared_ptr<UserData> user);
};

}  // namespace rabbit
