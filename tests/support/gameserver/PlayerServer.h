// PlayerServer: the player endpoints of the test game server, with a small player of its own
// (wallet, stamina, items, stars, progress, profile, friends, mail) that the calls change as the
// real server would in the cases tests care about: a stage start costs stamina, a finish writes
// progress and stars, purchases move rubies and items, and so on. Every answer carries the
// changed values under the keys the client syncs.
//
// Install it on a GameServer before requests are in flight. The handlers run on the server's
// thread; player() and update() lock, so tests may read and change the player between calls.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/gameserver/GameServer.h"

namespace testsupport {

class PlayerServer {
public:
    struct Player {
        int vmoney = 50;
        int fvmoney = 10;
        int stamina = 3;
        int maxStamina = 5;
        double healTime = 1000;
        double serverTime = 1000;
        int numStars = 0;
        int staminaPrice = 10;
        int recoveryTime = 300;
        // Server item key ("ITEM_KASHIWA", ...) to count.
        std::map<std::string, int> items{{"ITEM_KASHIWA", 1}, {"ITEM_ISOBE", 1}, {"ITEM_ICE", 1},
                                         {"ITEM_TSUKIMI", 1}, {"ITEM_KINAKO", 1}};
        // The "progress" list as the server keeps it: one entry per node.
        nlohmann::json progress = nlohmann::json::array();
        nlohmann::json profile = {{"name", "Usagi"}};
        int mailUnread = 1;
        std::vector<std::string> friends{"2001", "2002", "2003"};
        // Target time of every stage, for the target-time star.
        int targetTime = 60;
    };

    // Stage kinds the finish, unlock, gift and event calls write their progress entries with.
    explicit PlayerServer(GameServer& server);
    PlayerServer(const PlayerServer&) = delete;
    PlayerServer& operator=(const PlayerServer&) = delete;

    Player player() const;
    void update(const std::function<void(Player&)>& change);

    // The full player answer of "api/player/load".
    static nlohmann::json loadAnswer(const Player& p);

private:
    using Handler = std::function<nlohmann::json(const GameServer::Received&, Player&)>;
    void route(GameServer& server, const std::string& path, Handler handler);

    mutable std::mutex mutex_;
    Player player_;
};

}  // namespace testsupport
