// AchievementID: the game's 21 achievements. Each constant names one; the identifier the game
// service issued for it is a setting ("ACHIEVEMENT_" followed by the name), read by serviceId.
#pragma once

#include <string>

namespace rabbit {

struct AchievementID {
    static constexpr const char* STAGE_CLEAR_10 = "STAGE_CLEAR_10";
    static constexpr const char* STAGE_CLEAR_20 = "STAGE_CLEAR_20";
    static constexpr const char* STAGE_CLEAR_50 = "STAGE_CLEAR_50";
    static constexpr const char* STAGE_CLEAR_100 = "STAGE_CLEAR_100";
    static constexpr const char* GET_STAR_30 = "GET_STAR_30";
    static constexpr const char* GET_STAR_80 = "GET_STAR_80";
    static constexpr const char* GET_STAR_150 = "GET_STAR_150";
    static constexpr const char* GET_STAR_300 = "GET_STAR_300";
    static constexpr const char* STAGE_PERFECT_10 = "STAGE_PERFECT_10";
    static constexpr const char* STAGE_PERFECT_25 = "STAGE_PERFECT_25";
    static constexpr const char* STAGE_PERFECT_50 = "STAGE_PERFECT_50";
    static constexpr const char* STAGE_PERFECT_100 = "STAGE_PERFECT_100";
    static constexpr const char* USAGI_TURN = "USAGI_TURN";
    static constexpr const char* USAGI_TOUCH_EAR = "USAGI_TOUCH_EAR";
    static constexpr const char* USAGI_DROP_WATER = "USAGI_DROP_WATER";
    static constexpr const char* USAGI_GAMEOVER = "USAGI_GAMEOVER";
    static constexpr const char* AREA_CLEAR_1 = "AREA_CLEAR_1";
    static constexpr const char* AREA_CLEAR_2 = "AREA_CLEAR_2";
    static constexpr const char* AREA_CLEAR_3 = "AREA_CLEAR_3";
    static constexpr const char* AREA_CLEAR_4 = "AREA_CLEAR_4";
    static constexpr const char* AREA_CLEAR_5 = "AREA_CLEAR_5";

    // The game service's identifier of the achievement: its setting, else the name itself
    // (which a real service refuses, so a build without the settings unlocks nothing).
    static std::string serviceId(const std::string& name);
};

}  // namespace rabbit
