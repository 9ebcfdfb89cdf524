/*
 * Looks an achievement's service identifier up in the settings by prefixed name.
 */
#include "core/AchievementID.h"

#include "platform/files/Settings.h"

namespace rabbit {

std::string AchievementID::serviceId(const std::string& name) {
    return platform::Settings::get("ACHIEVEMENT_" + name, name);
}

}  // namespace rabbit
