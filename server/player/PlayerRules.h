// PlayerRules: what each player endpoint of the game server does to the player it is called for,
// and the answer it gives, carrying the changed values under the keys the client syncs
// ("current_stamina", "vmoney", "num_items", "progress", ...). Stamina heals by the clock, a stage
// start costs one point (code 50 when none is left), a clear writes the node's best time, fewest
// misses and stars, spent items leave the stock (710 for counts that are not whole and positive,
// 711 for more than held), purchases move rubies and items, a mail's present is handed over once
// (300 while the items would pass what a player may hold), and so on. A charging call (a start, a
// continue, a purchase, a refill, a ruby credit) sent again with the same members, while nothing
// else changed the player, is answered as the first was and charges nothing twice.
//
// The rules know nothing of storage or transport: they change a Player value and return the
// answer, or throw RequestError with the protocol's code and leave the player as it was. The stage
// tree, when given, is the one the game reads, so node ids, target times, continue prices, gate
// thresholds and presents agree with the client's content; without one (tests) any node id is a
// stage with the economy's fallback target time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/player/Player.h"
#include "server/protocol/GameProtocol.h"

namespace rabbit {
class StageTree;
}

namespace rabbitserver {

class PlayerRules {
public:
    using Json = nlohmann::json;
    using Request = GameProtocol::Received;

    // An offer of the item shop.
    struct Commodity {
        std::string key;
        std::string name;
        int index = 0;
        std::string iconId;
        int price = 0;
        std::vector<std::string> contents;  // server item keys, one of each
    };
    // A ruby pack of the store.
    struct Product {
        std::string key;
        std::string name;
        int index = 0;
        std::string assetId;
        std::string subtextureId;
        std::string price;  // shown as it is, e.g. "¥120"
        int rubies = 0;
    };
    // The numbers of the economy.
    struct Economy {
        int recoveryTime = 300;  // seconds for one stamina point
        int staminaPrice = 10;   // rubies for a full refill
        int itemCap = 99;        // the most of one item a player may hold
        int fallbackTargetTime = 60;
        // A new player's start.
        int startVmoney = 0;
        int startFvmoney = 30;
        int startStamina = 5;
        int maxStamina = 5;
        int startItems = 3;
        // Stages a new player has cleared already, each with all three stars (a demonstration or
        // a test that begins further along the map); none by default.
        std::vector<std::string> startCleared;
        // Whether the closing calls must name the open play (721 otherwise). Off, any play id
        // names a play of its node (scripted tests that call endpoints out of a play's order).
        bool checkPlays = true;
        std::vector<Commodity> commodities = defaultCommodities();
        std::vector<Product> products = defaultProducts();
    };

    static const char* const ITEM_KEYS[5];
    static std::vector<Commodity> defaultCommodities();
    static std::vector<Product> defaultProducts();

    PlayerRules(Economy economy, std::shared_ptr<const rabbit::StageTree> tree);

    const Economy& economy() const { return economy_; }
    const std::shared_ptr<const rabbit::StageTree>& tree() const { return tree_; }

    // A new player as the sign-up makes it.
    Player newPlayer(const std::string& userID, const std::string& uuid, double now) const;
    // The mail icons of the system group.
    static constexpr const char* MAIL_ICON_RUBY = "MAIL_ICON_RUBY";
    static constexpr const char* MAIL_ICON_GM = "MAIL_ICON_GM";
    // The welcome mail every new player finds, with its present.
    static Mail welcomeMail(double now);

    // The signed endpoints these rules answer ("api/player/load", ...).
    std::vector<std::string> endpoints() const;
    // The answer of one endpoint for the player at server time `now` (seconds); throws
    // RequestError, or a JSON error for a malformed member, leaving `player` unchanged. `stored`,
    // when given, is set to whether the call changed the player beyond healing by the clock
    // (which any later call repeats alike): whether the change must be stored.
    Json answer(const std::string& path, const Request& request, Player& player, double now,
                bool* stored = nullptr) const;

    // The ids packed in a request's "data" (Base64 of raw deflate of the ids joined by commas);
    // throws RequestError with the protocol's code when it does not unpack so.
    static std::vector<std::string> packedIds(const Json& request);

    // The rows one page of the friend list may ask for.
    static constexpr long long MAX_LIST_AMOUNT = 50;
    // One page of a friend list answer, written into `answer`: "friends", how many there are,
    // and, only when the page has rows, "data": the rows (`rowOf` of each friend id, in the
    // list's order) as JSON, raw deflate and Base64, as the game reads it. The request's "page"
    // (-1, 1 and anything below 2 are the first page) and "amount" (rows a page, 1 to
    // MAX_LIST_AMOUNT; 5 when absent) are whole numbers; anything else is refused.
    static void friendListPage(Json& answer, const std::vector<std::string>& friends, const Json& request,
                               const std::function<Json(const std::string&)>& rowOf);

    // Whether the rule of a path looks at plays other than the open one (the stage calls do); the
    // others may be given a player loaded with its open play alone.
    static bool needsAllPlays(const std::string& path);

    // The members of the sign-up and status answers: "etc", "system" and, while the player has
    // an open play, "interrupted".
    Json handshakeAnswer(const Player& player) const;
    // The server settings object "etc".
    Json settings() const;
    // Heals the stamina points earned since the last heal.
    void heal(Player& player, double now) const;

private:
    using Rule = std::function<Json(const Request&, Player&, double)>;
    // Path to rule: the tables of the endpoint families (player, stage, stage_data, the shops,
    // payment, sns, friends, mail, tool) put together.
    std::map<std::string, Rule> rules() const;

    Economy economy_;
    std::shared_ptr<const rabbit::StageTree> tree_;
    std::map<std::string, Rule> rules_;
};

}  // namespace rabbitserver
