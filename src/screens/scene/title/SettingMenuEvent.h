// SettingMenuEvent: the notice of a tapped settings sign, naming its entry.
#pragma once

#include <string>

#include "platform/runtime/Event.h"

namespace rabbit {

// Carries a sign's entry from its button controller to the menu. All signs share the type TAPPED,
// so a listener tells them apart by selectedMenu().
class SettingMenuEvent : public platform::Event {
public:
    static constexpr const char* TAPPED = "settingMenuTapped";
    static constexpr const char* SOUND_ON = "SOUND_ON";
    static constexpr const char* REVIEW = "REVIEW";
    static constexpr const char* CONTACT = "CONTACT";
    static constexpr const char* POLICY = "POLICY";
    static constexpr const char* DATA = "DATA";
    static constexpr const char* HELP = "HELP";
    static constexpr const char* NEWS = "NEWS";
    // The text lacks the final S of the constant's name; compare with the constant, not with a
    // literal "CREDITS".
    static constexpr const char* CREDITS = "CREDIT";

    explicit SettingMenuEvent(std::string selectedMenu) : platform::Event(TAPPED), selectedMenu_(std::move(selectedMenu)) {}

    const std::string& selectedMenu() const { return selectedMenu_; }

private:
    std::string selectedMenu_;
};

}  // namespace rabbit
