// ButtonSoundSetting: the two tap-sound settings of a button that are not a sound id: no sound,
// and the default tap sound.
#pragma once

#include <string>
#include <variant>

namespace rabbit {

class ButtonSoundSetting {
public:
    static const ButtonSoundSetting NO_SOUND;
    static const ButtonSoundSetting DEFAULT;

    // NO_SOUND for "noSound", DEFAULT for "default", null for anything else.
    static const ButtonSoundSetting* fromString(const std::string& value);

    const std::string& setting() const { return _setting; }

    ButtonSoundSetting(const ButtonSoundSetting&) = delete;
    ButtonSoundSetting& operator=(const ButtonSoundSetting&) = delete;

private:
    explicit ButtonSoundSetting(std::string setting) : _setting(std::move(setting)) {}
    std::string _setting;
};

// What a button's sound setting is changed with: nothing (no change), a sound id, or a setting.
using SoundIdOrSetting = std::variant<std::monostate, std::string, const ButtonSoundSetting*>;

}  // namespace rabbit
