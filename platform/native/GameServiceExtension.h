// GameServiceExtension: the narrow interface to the platform's game service (sign-in with the
// player's platform account, achievements and their view).
//
// Requests are answered by notices dispatched on this object, on a later turn; the payload of
// each notice is given beside it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/native/NativeFailure.h"
#include "platform/runtime/EventDispatcher.h"

namespace platform {

class GameServiceExtension : public EventDispatcher {
public:
    // One achievement as the service lists it; state 0 is unlocked.
    struct AchievementState {
        std::string id;
        int state = 0;
    };
    using LogFunction = std::function<void(const std::string&)>;

    // No payload / NativeFailure (only its id is meaningful).
    static constexpr const char* SIGN_IN_SUCCEEDED = "signInSucceeded";
    static constexpr const char* SIGN_IN_FAILED = "signInFailed";
    // No payload.
    static constexpr const char* ACHIEVEMENTS_VIEW_DISMISSED = "achievementsViewDismissed";
    // Payload std::vector<AchievementState> / NativeFailure.
    static constexpr const char* ACHIEVEMENTS_LOADED = "achievementsLoaded";
    static constexpr const char* ACHIEVEMENTS_LOAD_FAILED = "achievementsLoadFailed";
    // No payload / NativeFailure.
    static constexpr const char* UNLOCK_SUCCEEDED = "unlockSucceeded";
    static constexpr const char* UNLOCK_FAILED = "unlockFailed";

    ~GameServiceExtension() override = default;

    // Whether the device has the game service; answered at once.
    virtual bool isSupported() const = 0;
    // Makes the service object; the log function receives the extension's own trace lines.
    virtual void create(bool optionA, bool optionB, LogFunction log) = 0;
    virtual bool isSignedIn() const = 0;
    virtual void signIn() = 0;
    virtual void signOut() = 0;
    virtual void showAchievements() = 0;
    virtual void loadAchievements() = 0;
    virtual void unlockAchievement(const std::string& id) = 0;
    // The signed-in player's id; nothing when no one is signed in.
    virtual std::optional<std::string> currentPlayerId() const = 0;

    // The backend of this machine: the do-nothing one (no game service on a desktop Linux).
    static std::unique_ptr<GameServiceExtension> createDefault();
};

}  // namespace platform
