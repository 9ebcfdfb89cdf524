// FriendScene: the friend menu the map opens with its friends button. From it the player links
// the social-network account (which registers its mutual followers as friends on the game
// server) and unlinks it, exchanges one-time friend IDs (naming themselves first when they have
// no name yet), opens the friend list and the own profile (only with a name). Back returns to the
// map of the return record, where it was left.
#pragma once

#include <memory>

#include "scene/friend/FriendScreen.h"

namespace rabbit {

class FriendScene : public FriendScreen {
public:
    static constexpr const char* LAYOUT = "COMPONENTS/FR_MENU";
    static constexpr const char* LINK_QUESTION = "COMPONENTS/DG_DECIDE_N_L";
    static constexpr const char* UNLINK_QUESTION = "COMPONENTS/DG_DECIDE_Y_S";

    FriendScene(std::shared_ptr<UserData> userdata, FriendReturnRecord prevScene);

    // The screens the menu leads to; every friend screen goes to the list through here.
    static std::unique_ptr<AbstractScene> friendList(std::shared_ptr<UserData> userdata, const FriendReturnRecord& prevScene);
    static std::unique_ptr<AbstractScene> friendProfile(std::shared_ptr<UserData> userdata, const FriendReturnRecord& prevScene);
    // Where back leads: the map of the record's area at its node (the title's area select for a
    // record that names no map, so that the menu can always be left).
    static std::unique_ptr<AbstractScene> backTo(std::shared_ptr<UserData> userdata, const FriendReturnRecord& prevScene);

    // The five buttons' actions.
    void link();
    void exchangeID();
    void openList();
    void openProfile();
    void unlink();
    // The profile button only with a name, the unlink button only while linked.
    void refreshButtons();
};

}  // namespace rabbit
