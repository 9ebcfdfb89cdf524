// SystemAssets: the asset group that lives for the whole run (boot family, system family, the UI
// design documents, the system sounds, the title music, locale texts and the stage tree).
#pragma once

#include <memory>

#include "assets/AssetGroupSlot.h"

namespace rabbit {

class AssetProvider;

struct SystemAssets {
    // Made by the boot screen at every start; read by every screen.
    static inline const AssetGroupSlot assets{AssetGroup::System};

    static constexpr const char* BOOT = "BOOT";
    static constexpr const char* FAMILY = "SYSTEM";
    static constexpr const char* DESIGN_UI = "DESIGN_UI";
    static constexpr const char* DESIGN_GAME_UI = "DESIGN_GAME_UI";
    static constexpr const char* TEXTURE_HOLE = "TEXTURE_HOLE";
    static constexpr const char* TEXTURE_TRANSITIONBG = "TEXTURE_TRANSITION_BG";
    static constexpr const char* SE_SYS_TOUCH_1 = "SE_SYS_TOUCH_1";
    static constexpr const char* SE_SYS_CANCEL = "SE_SYS_CANCEL";
    static constexpr const char* SE_SYS_TOUCH_2 = "SE_SYS_TOUCH_2";
    static constexpr const char* JINGLE_STAGE_SELECT = "JINGLE_STAGE_SELECT";
    static constexpr const char* SE_SYS_BUY = "SE_SYS_BUY";
    static constexpr const char* SE_SYS_WIPE_IN = "SE_SYS_WIPE_IN";
    static constexpr const char* SE_SYS_LOCK = "SE_SYS_LOCK";
    static constexpr const char* SE_SYS_UNLOCK = "SE_SYS_UNLOCK";
    static constexpr const char* SE_SYS_SELECT_NO = "SE_SYS_SELECT_NO";
    static constexpr const char* SE_SYS_GET_PRESENT = "SE_SYS_GET_PRESENT";
    static constexpr const char* BGM_TITLE = "BGM_TITLE";
    static constexpr const char* LOCALE_JP = "LOCALE";
    static constexpr const char* STAGE_TREE = "STAGE_TREE";
    // The embedded font's name for the text fields; the font ships with the game, not an asset.
    static constexpr const char* FONT_ROCKNROLL = "RocknRollStd";
};

}  // namespace rabbit
