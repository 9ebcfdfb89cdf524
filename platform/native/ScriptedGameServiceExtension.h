// ScriptedGameServiceExtension: a game service that tests drive: it records every request and
// answers only when the test tells it to.
#pragma once

#include <string>
#include <vector>

#include "platform/native/GameServiceExtension.h"

namespace platform {

// Splits each request from its answer: the request methods only append a text to calls and
// dispatch nothing, while the answer and fail methods dispatch the matching notice on this object
// before they return. signedIn is the state both sides share, and currentPlayerId gives an id only
// while it is true. No answer checks that a request came before it, so a test may send notices in
// whatever order it needs.
class ScriptedGameServiceExtension : public GameServiceExtension {
public:
    explicit ScriptedGameServiceExtension(bool supported = true) : supported_(supported) {}

    bool isSupported() const override { return supported_; }
    void create(bool optionA, bool optionB, LogFunction logFn) override {
        // Each option becomes one digit: create(true, false, ...) is recorded as "create:10".
        calls.push_back(std::string("create:") + (optionA ? "1" : "0") + (optionB ? "1" : "0"));
        log = std::move(logFn);
    }
    bool isSignedIn() const override { return signedIn; }
    void signIn() override { calls.push_back("signIn"); }
    void signOut() override {
        calls.push_back("signOut");
        // Takes effect inside the call, with no notice to wait for.
        signedIn = false;
    }
    void showAchievements() override { calls.push_back("show"); }
    void loadAchievements() override { calls.push_back("load"); }
    void unlockAchievement(const std::string& id) override { calls.push_back("unlock:" + id); }
    std::optional<std::string> currentPlayerId() const override {
        return signedIn ? std::optional<std::string>(playerId) : std::nullopt;
    }

    // The answers, dispatched at once when called.
    void answerSignIn() {
        // Set before the dispatch, so a listener that asks for the player id during the notice
        // already gets it.
        signedIn = true;
        dispatchEventWith(SIGN_IN_SUCCEEDED);
    }
    // Leaves signedIn as it was; the failure text is empty and only the id varies.
    void failSignIn(int id) { dispatchEventWith(SIGN_IN_FAILED, NativeFailure{"", id}); }
    void answerViewDismissed() { dispatchEventWith(ACHIEVEMENTS_VIEW_DISMISSED); }
    void answerLoad(std::vector<AchievementState> list) { dispatchEventWith(ACHIEVEMENTS_LOADED, std::move(list)); }
    void failLoad(std::string reason, int id) {
        dispatchEventWith(ACHIEVEMENTS_LOAD_FAILED, NativeFailure{std::move(reason), id});
    }
    void answerUnlock() { dispatchEventWith(UNLOCK_SUCCEEDED); }
    void failUnlock(std::string reason, int id) { dispatchEventWith(UNLOCK_FAILED, NativeFailure{std::move(reason), id}); }

    // Every request in order: "create:00", "signIn", "signOut", "show", "load", "unlock:<id>".
    std::vector<std::string> calls;
    LogFunction log;
    bool signedIn = false;
    std::string playerId = "player-1";

private:
    bool supported_;
};

}  // namespace platform
