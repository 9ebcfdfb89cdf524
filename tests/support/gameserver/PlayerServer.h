// PlayerServer: the local server's player endpoint rules (rabbitserver::PlayerRules) installed on a
// test GameServer, for one player kept in memory: a stage start costs stamina, a finish writes
// progress and stars, purchases move rubies and items, and so on, exactly as the local server
// does. The test's player starts with a known wallet and stock, the server clock stands still at
// `serverTime`, and plays are not checked against the open one unless the player asks for it
// (tests call the closing calls in any order).
//
// Install it on a GameServer before requests are in flight. The handlers run on the server's
// thread; player() and update() lock, so tests may read and change the player between calls.
#pragma once

#include <functional>
#include <mutex>

#include <nlohmann/json.hpp>

#include "server/player/Player.h"
#include "server/player/PlayerRules.h"
#include "support/gameserver/GameServer.h"

namespace testsupport {

class PlayerServer {
public:
    struct Player : rabbitserver::Player {
        Player();
        // The server's clock and settings as the player is served.
        double serverTime = 1000;
        int staminaPrice = 10;
        int recoveryTime = 300;
        // Target time of every stage, for the target-time star.
        int targetTime = 60;
        // Whether the closing calls must name the open play (as on the local server).
        bool checkPlays = false;
    };

    explicit PlayerServer(GameServer& server);
    PlayerServer(const PlayerServer&) = delete;
    PlayerServer& operator=(const PlayerServer&) = delete;

    Player player() const;
    // What an answer would tell the client of the player now: stock, stars, wallet, stamina and
    // the server's clock (for the client's syncRemoteProperties).
    nlohmann::json holdings() const;
    void update(const std::function<void(Player&)>& change);

    // The rules the player is served by: the test shop and store, the player's clock settings,
    // and the stage tree whose nodes the gift, unlock and event calls check (none: any node).
    static rabbitserver::PlayerRules rulesFor(const Player& p, std::shared_ptr<const rabbit::StageTree> tree = nullptr);
    // From now on the calls are judged against that tree.
    void useTree(std::shared_ptr<const rabbit::StageTree> tree);

private:
    mutable std::mutex mutex_;
    Player player_;
    std::shared_ptr<const rabbit::StageTree> tree_;
};

}  // namespace testsupport
