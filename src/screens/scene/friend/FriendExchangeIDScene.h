// FriendExchangeIDScene: both halves of making a friend by a one-time friend ID: showing the own
// ID (the one kept from earlier in this run while more than half an hour of it is left, else a
// new one from the server) with its time left and its share link, and typing a friend's ID, after
// which the friend list opens. Back returns to the friend menu.
#pragma once

#include <memory>

#include "friend/InvitationID.h"
#include "scene/friend/FriendScreen.h"

namespace rabbit {

class FriendExchangeIDScene : public FriendScreen {
public:
    static constexpr const char* LAYOUT = "COMPONENTS/FR_EXCHANGE_ID";

    FriendExchangeIDScene(std::shared_ptr<UserData> userdata, FriendReturnRecord prevScene);

    // "buttonGetID": the kept ID shown again, or a new one asked for and kept.
    void showID();
    // "buttonSetID": the friend's ID typed and sent.
    void addFriend();

private:
    platform::Promise<void> showIDDialog(const InvitationID& id);
};

}  // namespace rabbit
