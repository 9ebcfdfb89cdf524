// NullGameServiceExtension: the game service of a device without one: not supported, never
// signed in; its front end asks it nothing.
#pragma once

#include "platform/native/GameServiceExtension.h"

namespace platform {

class NullGameServiceExtension : public GameServiceExtension {
public:
    bool isSupported() const override { return false; }
    void create(bool, bool, LogFunction) override {}
    bool isSignedIn() const override { return false; }
    void signIn() override {}
    void signOut() override {}
    void showAchievements() override {}
    void loadAchievements() override {}
    void unlockAchievement(const std::string&) override {}
    std::optional<std::string> currentPlayerId() const override { return std::nullopt; }
};

}  // namespace platform
