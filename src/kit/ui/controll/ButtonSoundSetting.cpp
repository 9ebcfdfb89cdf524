/*
 * Defines the two shared settings and finds one by its exact text. They cannot be copied, so a
 * setting can be recognised by its address.
 */
#include "ui/controll/ButtonSoundSetting.h"

namespace rabbit {

const ButtonSoundSetting ButtonSoundSetting::NO_SOUND("noSound");
const ButtonSoundSetting ButtonSoundSetting::DEFAULT("default");

const ButtonSoundSetting* ButtonSoundSetting::fromString(const std::string& value) {
    if (value == NO_SOUND.setting()) return &NO_SOUND;
    if (value == DEFAULT.setting()) return &DEFAULT;
    return nullptr;
}

}  // namespace rabbit
