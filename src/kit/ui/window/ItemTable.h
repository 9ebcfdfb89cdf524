// ItemTable: the five items as the item windows show them, in the order both windows list, test
// and refresh them: their ids, server keys, icons and texts.
#pragma once

#include <array>
#include <string>

namespace rabbit {

struct ItemTable {
    struct Entry {
        const char* itemId;
        const char* goodsKey;
        const char* icon;
        const char* darkIcon;
        const char* nameLabel;
        const char* messageLabel;
        // Frame of the explanation clip, from 0.
        int explainFrame;
    };

    static constexpr std::array<Entry, 5> ITEMS{{
        {"skim", "ITEM_KASHIWA", "iconSkim", "iconSkimDark", "game_ui_item_skim", "game_ui_message_skim", 2},
        {"skate", "ITEM_ICE", "iconSkate", "iconSkateDark", "game_ui_item_skate", "game_ui_message_skate", 0},
        {"pestle", "ITEM_KINAKO", "iconPestle", "iconPestleDark", "game_ui_item_pestle", "game_ui_message_pestle", 3},
        {"balloon", "ITEM_ISOBE", "iconBalloon", "iconBalloonDark", "game_ui_item_balloon", "game_ui_message_balloon", 1},
        {"cloud", "ITEM_TSUKIMI", "iconCloud", "iconCloudDark", "game_ui_item_cloud", "game_ui_message_cloud", 4},
    }};

    // The entry of an item id, or null.
    static const Entry* find(const std::string& itemId);
};

}  // namespace rabbit
