/*
 * Serves the player endpoints from one player held in memory. A request locks the player, gets
 * rules built from that player's current settings and the current tree, and is answered by them. A
 * change made through update() or useTree() therefore counts from the next request on, without
 * installing anything again.
 */
#include "support/gameserver/PlayerServer.h"

namespace testsupport {

PlayerServer::Player::Player() {
    vmoney = 50;
    fvmoney = 10;
    stamina = 3;
    maxStamina = 5;
    healTime = 1000;
    for (const char* k : rabbitserver::PlayerRules::ITEM_KEYS) items[k] = 1;
    // healTime has to be set before the mail below, which is made with it.
    profile = {{"name", "Usagi"}};
    // The welcome mail of a new player, unread.
    addMail(rabbitserver::PlayerRules::welcomeMail(healTime));
    friends = {"2001", "2002", "2003"};
}

rabbitserver::PlayerRules PlayerServer::rulesFor(const Player& p, std::shared_ptr<const rabbit::StageTree> tree) {
    // The economy copies the player's settings as they are now; a later change to the player does
    // not reach rules already built.
    rabbitserver::PlayerRules::Economy e;
    e.recoveryTime = p.recoveryTime;
    e.staminaPrice = p.staminaPrice;
    e.fallbackTargetTime = p.targetTime;
    e.checkPlays = p.checkPlays;
    e.commodities = {{"skim_1", "Skim", 1, "ICON_SKIM", 5, {"ITEM_KASHIWA"}},
                     {"all_1", "All items", 0, "ICON_ALL", 20,
                      {"ITEM_KASHIWA", "ITEM_ISOBE", "ITEM_ICE", "ITEM_TSUKIMI", "ITEM_KINAKO"}}};
    e.products = {{"ruby_100", "100 rubies", 0, "SHOP", "RUBY_1", "¥120", 100}};
    return rabbitserver::PlayerRules(e, std::move(tree));
}

PlayerServer::Player PlayerServer::player() const {
    std::lock_guard lock(mutex_);
    return player_;
}

nlohmann::json PlayerServer::holdings() const {
    // One copy taken under the lock, so the values all belong to the same moment even if a request
    // comes in meanwhile.
    const Player p = player();
    return {{"num_items", p.items},          {"num_stars", p.numStars},
            {"vmoney", p.vmoney},            {"fvmoney", p.fvmoney},
            {"current_stamina", p.stamina},  {"max_stamina", p.maxStamina},
            {"stamina_heal_time", p.healTime}, {"server_time", p.serverTime}};
}

void PlayerServer::useTree(std::shared_ptr<const rabbit::StageTree> tree) {
    std::lock_guard lock(mutex_);
    tree_ = std::move(tree);
}

void PlayerServer::update(const std::function<void(Player&)>& change) {
    std::lock_guard lock(mutex_);
    change(player_);
}

PlayerServer::PlayerServer(GameServer& server) {
    // Only the endpoint names are taken from these rules, so the default player and no tree will
    // do. The handler keeps its own copy of the path, since the loop variable is gone by the time
    // a request arrives.
    for (const auto& path : rulesFor(player_).endpoints())
        server.on(path, [this, path](const GameServer::Received& r) {
            std::lock_guard lock(mutex_);
            // The time handed to the rules is the player's serverTime, not the machine's clock,
            // which keeps answers repeatable.
            return rulesFor(player_, tree_).answer(path, r, player_, player_.serverTime);
        });
    // The takeover commit is unsigned and keeps nothing: accepted as it comes.
    server.on("api/game/commit_transaction", [this](const GameServer::Received&) {
        std::lock_guard lock(mutex_);
        return nlohmann::json{{"result_code", 0}, {"result_message", ""}, {"server_time", player_.serverTime}};
    });
}

}  // namespace testsupport
