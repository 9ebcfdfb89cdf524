#include "server/player/PlayerRules.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <ctime>
#include <limits>
#include <set>
#include <sstream>

#include "data/GoodsKind.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Zlib.h"
#include "platform/crypto/Sha1.h"
#include "server/protocol/BoundedJson.h"
#include "stage/GameNode.h"
#include "stage/GiftNode.h"
#include "stage/LockNode.h"
#include "stage/NodeKind.h"
#include "stage/StageTree.h"
#include "utils/compress.h"

namespace rabbitserver {

namespace {

using Json = nlohmann::json;

// Result codes the rules answer with.
constexpr int STAMINA_SHORTAGE = 50;
constexpr int STAMINA_HEAL_FAILED = 51;
constexpr int STAR_SHORTAGE = 60;
constexpr int TOKEN_DISCREPANCY = 100;
constexpr int TOKEN_SHORTAGE = 101;
constexpr int BIRTHDAY_OK = 200;
constexpr int BIRTHDAY_FAIL = 201;
constexpr int ITEM_FULL = 300;
constexpr int PRODUCT_IS_UNAVAILABLE = 700;
constexpr int ITEM_UNIT_UNSIGNED = 710;
constexpr int INSUFFICIENT_ITEMS = 711;
constexpr int PLAY_ID_FAILURE = 721;
constexpr int PURCHASE_DUPLICATE_ERROR = 751;
constexpr int PURCHASE_RECEIPT_INCORRECT = 752;
constexpr int BAD_REQUEST = GameProtocol::REQUEST_PARAMETER_ERROR;

// A friend id published for adding is good for three hours.
constexpr int FRIEND_ID_TTL_S = 10800;
constexpr int TAKEOVER_CODE_TTL_S = 3600;
// The friend ids of one call unpacked: thousands of ids, and no more (a small packed text could
// otherwise inflate to many megabytes).
constexpr std::size_t MAX_PACKED_IDS_BYTES = 256 * 1024;
// Ages at which the store's limits change (the client asks the parents below the last).
constexpr int AGE_SIXTEEN = 16;
constexpr int AGE_TWENTY = 20;

[[noreturn]] void refuse(int code, const std::string& message) { throw RequestError(code, message); }

const Json& member(const Json& object, const char* key) {
    if (!object.is_object()) refuse(BAD_REQUEST, std::string("the request is not an object around ") + key);
    auto it = object.find(key);
    if (it == object.end()) refuse(BAD_REQUEST, std::string("the member ") + key + " is missing");
    return *it;
}

const Json& objectMember(const Json& object, const char* key) {
    const Json& v = member(object, key);
    if (!v.is_object()) refuse(BAD_REQUEST, std::string("the member ") + key + " must be an object");
    return v;
}

std::string textMember(const Json& object, const char* key) {
    const Json& v = member(object, key);
    if (!v.is_string()) refuse(BAD_REQUEST, std::string("the member ") + key + " must be a text");
    return v.get<std::string>();
}

// A whole number given as a number or as decimal text.
long long wholeOf(const Json& v, const char* key) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float() && std::isfinite(v.get<double>()) && std::trunc(v.get<double>()) == v.get<double>() &&
        std::fabs(v.get<double>()) < 1e15)
        return static_cast<long long>(v.get<double>());
    if (v.is_string()) {
        const std::string t = v.get<std::string>();
        std::size_t used = 0;
        try {
            long long n = std::stoll(t, &used);
            if (used == t.size()) return n;
        } catch (const std::exception&) {
        }
    }
    refuse(BAD_REQUEST, std::string("the member ") + key + " must be a whole number");
}

long long wholeMember(const Json& object, const char* key) { return wholeOf(member(object, key), key); }

int countMember(const Json& object, const char* key, long long max = std::numeric_limits<int>::max()) {
    const long long n = wholeMember(object, key);
    if (n < 0 || n > max) refuse(BAD_REQUEST, std::string("the member ") + key + " is out of range");
    return static_cast<int>(n);
}

Json ok(double now) { return {{"result_code", 0}, {"result_message", ""}, {"server_time", std::floor(now)}}; }

Json itemsOf(const Player& p) {
    Json out = Json::object();
    for (const char* k : PlayerRules::ITEM_KEYS) {
        auto it = p.items.find(k);
        out[k] = it == p.items.end() ? 0 : it->second;
    }
    return out;
}

Json wallet(const Player& p, Json answer) {
    answer["vmoney"] = p.vmoney;
    answer["fvmoney"] = p.fvmoney;
    return answer;
}

Json staminaOf(const Player& p, Json answer) {
    answer["current_stamina"] = p.stamina;
    answer["max_stamina"] = p.maxStamina;
    answer["stamina_heal_time"] = p.healTime;
    return answer;
}

// The counts of "spend_items": each item key a whole number from 0 up; a missing key is 0.
std::map<std::string, int> spentOf(const Json& request) {
    std::map<std::string, int> out;
    auto it = request.find("spend_items");
    if (it == request.end() || it->is_null()) return out;
    if (!it->is_object()) refuse(BAD_REQUEST, "the member spend_items must be an object");
    for (const char* k : PlayerRules::ITEM_KEYS) {
        if (!it->contains(k)) continue;
        long long n = 0;
        try {
            n = wholeOf(it->at(k), k);
        } catch (const RequestError&) {
            refuse(ITEM_UNIT_UNSIGNED, std::string("the spent count of ") + k + " is not a whole number");
        }
        if (n < 0 || n > std::numeric_limits<int>::max())
            refuse(ITEM_UNIT_UNSIGNED, std::string("the spent count of ") + k + " is out of range");
        if (n > 0) out[k] = static_cast<int>(n);
    }
    return out;
}

void spend(Player& p, const std::map<std::string, int>& spent, Play* play) {
    for (const auto& [k, n] : spent)
        if (p.items[k] < n) refuse(INSUFFICIENT_ITEMS, "アイテムが足りません (" + k + ")");
    for (const auto& [k, n] : spent) {
        p.items[k] -= n;
        if (play) play->spent[k] = play->spent.value(k, 0) + n;
    }
}

// Takes the free rubies first; refuses when the wallet cannot pay or the client counted otherwise
// ("after_vmoney", which the game always sends, is what tells one purchase from the next).
void pay(Player& p, int price, const Json& player, bool floorAtZero) {
    const int total = p.vmoney + p.fvmoney;
    if (price < 0) refuse(BAD_REQUEST, "a price cannot be negative");
    const long long after = wholeMember(player, "after_vmoney");
    if (total < price) refuse(TOKEN_SHORTAGE, "ルビーが足りません");
    const long long expected = floorAtZero ? std::max(total - price, 0) : total - price;
    if (after != expected) refuse(TOKEN_DISCREPANCY, "ルビーの数が一致しません");
    const int fromFree = std::min(price, p.fvmoney);
    p.fvmoney -= fromFree;
    p.vmoney -= price - fromFree;
}

// Each endpoint family below adds its paths to the rules' table (path to rule, the same type as
// PlayerRules' own), with the helpers only it uses beside it.
using Economy = PlayerRules::Economy;
using Tree = std::shared_ptr<const rabbit::StageTree>;
using Request = GameProtocol::Received;
using RuleTable = std::map<std::string, std::function<Json(const Request&, Player&, double)>>;

// ---- player/: the load and the progress list ----

// The server settings object "etc".
Json settingsOf(const Economy& e) {
    return {{"stamina_shop", {{"recovery_time", e.recoveryTime}, {"price", e.staminaPrice}}},
            {"disable", {{"gift_code", 0}, {"announce", 0}}}};
}

void playerRules(RuleTable& r, const Economy& e) {
    r["api/player/load"] = [e](const Request&, Player& p, double now) {
        Json a = staminaOf(p, wallet(p, ok(now)));
        a["num_stars"] = p.numStars;
        a["num_items"] = itemsOf(p);
        a["profile"] = p.profile;
        a["mail_unread"] = p.mailUnread;
        a["etc"] = settingsOf(e);
        return a;
    };
    r["api/player/progress"] = [](const Request&, Player& p, double now) {
        Json a = ok(now);
        a["progress"] = p.progress;
        return a;
    };
}

// ---- stage/ plays: start, again, finish, cancel, abort and continue ----

// Whether every member of an object is a plain value: what the player keeps of a request (a log
// entry, a profile) is one level deep, so copying or storing it never recurses into request data.
bool flat(const Json& object) {
    return object.is_object() && std::none_of(object.begin(), object.end(), [](const Json& v) { return v.is_structured(); });
}

// The entries of "log": objects of plain values ({"x", "y", "action", "option"}).
const Json& logOf(const Json& request) {
    static const Json none = Json::array();
    auto it = request.find("log");
    if (it == request.end() || it->is_null()) return none;
    if (!it->is_array()) refuse(BAD_REQUEST, "the member log must be an array");
    for (const auto& e : *it)
        if (!flat(e)) refuse(BAD_REQUEST, "each entry of log must be an object of plain values");
    return *it;
}

void appendLog(Play& play, const Json& log) {
    for (const auto& e : log) play.log.push_back(e);
}

void putProgress(Player& p, const Json& entry) {
    for (auto& e : p.progress)
        if (Json(e.value("node_id", "")) == entry["node_id"]) {
            e = entry;
            return;
        }
    p.progress.push_back(entry);
}

bool truthy(const Json* entry, const char* key) {
    if (!entry || !entry->contains(key)) return false;
    const Json& v = entry->at(key);
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return false;
}

// Stars of the game entries of the progress list: one for each of clear, no miss and target time.
int starsOf(const Player& p) {
    int stars = 0;
    for (const auto& e : p.progress)
        if (e.value("node_kind", "") == "GAME")
            stars += truthy(&e, "achievement_clear") + truthy(&e, "achievement_no_miss") +
                     truthy(&e, "achievement_target_time");
    return stars;
}

// The stage node a call names: a stage of the tree, or any id without a tree.
std::shared_ptr<const rabbit::GameNode> gameNode(const Tree& tree, const std::string& nodeId) {
    if (!tree) return nullptr;
    auto node = std::dynamic_pointer_cast<const rabbit::GameNode>(tree->getNodeById(nodeId));
    if (!node) refuse(BAD_REQUEST, "no stage " + nodeId);
    return node;
}

// The open play the call names by node and play id.
Play& openPlay(const Economy& e, Player& p, const Json& player) {
    const std::string playId = textMember(player, "play_id");
    const std::string nodeId = textMember(player, "node_id");
    Play* play = p.findPlay(playId);
    if (play && play->isOpen() && play->nodeId == nodeId) return *play;
    if (e.checkPlays) refuse(PLAY_ID_FAILURE, "プレイIDが正しくありません");
    if (!play) {
        p.plays.push_back(Play{});
        play = &p.plays.back();
        play->playId = playId;
    }
    play->nodeId = nodeId;
    play->state = Play::OPEN;
    return *play;
}

// A closing call that came again after its answer was lost: the same success, nothing changed.
bool alreadyClosed(const Economy& e, Player& p, const Json& player, const char* state) {
    if (!e.checkPlays) return false;
    const Play* play = p.findPlay(textMember(player, "play_id"));
    return play && play->state == state && play->nodeId == textMember(player, "node_id");
}

void startPlay(const Economy& e, Player& p, const std::string& nodeId, const std::string& playId, double now) {
    if (playId.empty() || (e.checkPlays && p.findPlay(playId))) refuse(PLAY_ID_FAILURE, "プレイIDが正しくありません");
    if (p.stamina <= 0) refuse(STAMINA_SHORTAGE, "スタミナが足りません");
    if (p.stamina >= p.maxStamina) p.healTime = std::floor(now);
    --p.stamina;
    if (Play* open = p.openPlay()) {
        open->state = Play::REPLACED;
        open->closed = now;
    }
    Play play;
    play.playId = playId;
    play.nodeId = nodeId;
    play.started = now;
    p.plays.push_back(play);
}

// The clear of a play merged into the node's progress: the better of each value.
Json recordClear(const Economy& e, const Tree& tree, Player& p, const std::string& nodeId, int time, int miss) {
    auto node = gameNode(tree, nodeId);
    const int target = node ? node->targetTime : e.fallbackTargetTime;
    const Json* before = p.progressOf(nodeId);
    Json entry = {{"node_id", nodeId},
                  {"node_kind", "GAME"},
                  {"clear_time", before && truthy(before, "achievement_clear")
                                     ? std::min(time, before->value("clear_time", time))
                                     : time},
                  {"num_miss", before && truthy(before, "achievement_clear")
                                   ? std::min(miss, before->value("num_miss", miss))
                                   : miss},
                  {"achievement_clear", 1},
                  {"achievement_no_miss", miss == 0 || truthy(before, "achievement_no_miss") ? 1 : 0},
                  {"achievement_target_time", time <= target || truthy(before, "achievement_target_time") ? 1 : 0}};
    putProgress(p, entry);
    p.numStars = starsOf(p);
    return entry;
}

void clearOf(const Json& player, int& time, int& miss) {
    time = countMember(player, "clear_time");
    miss = countMember(player, "num_miss");
}

// Closes a cleared play (finish or again): the items it spent and its log taken from the request,
// its time and misses kept, and the clear merged into the node's progress, whose entry it returns.
Json closeCleared(const Economy& e, const Tree& tree, const Request& q, Player& p, Play& play, const char* state,
                  int time, int miss, double now) {
    spend(p, spentOf(q.json), &play);
    appendLog(play, logOf(q.json));
    play.clearTime = time;
    play.numMiss = miss;
    play.state = state;
    play.closed = now;
    return recordClear(e, tree, p, play.nodeId, time, miss);
}

// A clear that opens the next play of the same node at once.
Json stageAgain(const Economy& e, const Tree& tree, const Request& q, Player& p, double now) {
    const Json& player = objectMember(q.json, "player");
    const std::string next = textMember(player, "new_play_id");
    // The same retry again, its answer lost on the way: the play it opened is the answer, and
    // nothing is recorded or charged twice. Another new play id after the close is refused.
    if (alreadyClosed(e, p, player, Play::AGAIN)) {
        // While a play is open nothing starts after it but the play its retry opens.
        const std::string playId = textMember(player, "play_id");
        auto closed = std::find_if(p.plays.begin(), p.plays.end(), [&](const Play& x) { return x.playId == playId; });
        auto opened = std::next(closed);
        if (opened == p.plays.end() || opened->playId != next || opened->nodeId != closed->nodeId ||
            opened->started != closed->closed)
            refuse(PLAY_ID_FAILURE, "プレイIDが正しくありません");
        Json a = staminaOf(p, ok(now));
        a["progress"] = Json::array({*p.progressOf(closed->nodeId)});
        a["num_stars"] = p.numStars;
        a["num_items"] = itemsOf(p);
        return a;
    }
    Play& play = openPlay(e, p, player);
    int time = 0, miss = 0;
    clearOf(player, time, miss);
    const std::string nodeId = play.nodeId;
    Json entry = closeCleared(e, tree, q, p, play, Play::AGAIN, time, miss, now);
    startPlay(e, p, nodeId, next, now);
    Json a = staminaOf(p, ok(now));
    a["progress"] = Json::array({entry});
    a["num_stars"] = p.numStars;
    a["num_items"] = itemsOf(p);
    return a;
}

Json stageFinish(const Economy& e, const Tree& tree, const Request& q, Player& p, double now) {
    const Json& player = objectMember(q.json, "player");
    int time = 0, miss = 0;
    clearOf(player, time, miss);
    const std::string message = "クリア!";
    if (alreadyClosed(e, p, player, Play::FINISHED)) {
        Json a = ok(now);
        a["progress"] = Json::array({*p.progressOf(textMember(player, "node_id"))});
        a["num_stars"] = p.numStars;
        a["num_items"] = itemsOf(p);
        a["message"] = message;
        return a;
    }
    Play& play = openPlay(e, p, player);
    Json entry = closeCleared(e, tree, q, p, play, Play::FINISHED, time, miss, now);
    Json a = ok(now);
    a["progress"] = Json::array({entry});
    a["num_stars"] = p.numStars;
    a["num_items"] = itemsOf(p);
    a["message"] = message;
    return a;
}

void stagePlayRules(RuleTable& r, const Economy& e, const Tree& tree) {
    r["api/stage/start"] = [e, tree](const Request& q, Player& p, double now) {
        const Json& player = objectMember(q.json, "player");
        const std::string nodeId = textMember(player, "node_id");
        gameNode(tree, nodeId);
        startPlay(e, p, nodeId, textMember(player, "play_id"), now);
        return staminaOf(p, ok(now));
    };
    r["api/stage/again"] = [e, tree](const Request& q, Player& p, double now) { return stageAgain(e, tree, q, p, now); };
    r["api/stage/finish"] = [e, tree](const Request& q, Player& p, double now) { return stageFinish(e, tree, q, p, now); };
    r["api/stage/cancel"] = [e](const Request& q, Player& p, double now) {
        const Json& player = objectMember(q.json, "player");
        if (!alreadyClosed(e, p, player, Play::CANCELLED)) {
            Play& play = openPlay(e, p, player);
            play.state = Play::CANCELLED;
            play.closed = now;
            // Leaving before the first jump gives the stamina back.
            ++p.stamina;
        }
        return staminaOf(p, ok(now));
    };
    r["api/stage/abort"] = [e](const Request& q, Player& p, double now) {
        const Json& player = objectMember(q.json, "player");
        if (!alreadyClosed(e, p, player, Play::ABORTED)) {
            Play& play = openPlay(e, p, player);
            spend(p, spentOf(q.json), &play);
            appendLog(play, logOf(q.json));
            play.state = Play::ABORTED;
            play.closed = now;
        }
        Json a = ok(now);
        a["num_items"] = itemsOf(p);
        return a;
    };
    r["api/stage/play_continue"] = [e, tree](const Request& q, Player& p, double now) {
        const Json& player = objectMember(q.json, "player");
        Play& play = openPlay(e, p, player);
        const int asked = countMember(player, "use_vmoney");
        auto node = gameNode(tree, play.nodeId);
        const int price = node ? node->retryVMoney : asked;
        if (asked != price) refuse(TOKEN_DISCREPANCY, "コンティニューの価格が一致しません");
        pay(p, price, player, true);
        appendLog(play, logOf(q.json));
        ++play.continues;
        return wallet(p, ok(now));
    };
}

// ---- stage/ nodes: the gates, presents and events of the tree ----

rabbit::StageTree::NodePtr nodeOfKind(const Tree& tree, const std::string& nodeId, const rabbit::NodeKind& kind) {
    if (!tree) return rabbit::StageTree::NodePtr();
    auto node = tree->getNodeById(nodeId);
    if (!node || &node->nodeKind != &kind) refuse(BAD_REQUEST, "no " + kind.toString() + " node " + nodeId);
    return node;
}

void stageNodeRules(RuleTable& r, const Economy& e, const Tree& tree) {
    r["api/stage/unlock"] = [tree](const Request& q, Player& p, double now) {
        const std::string nodeId = textMember(objectMember(q.json, "player"), "node_id");
        auto lock = std::dynamic_pointer_cast<const rabbit::LockNode>(nodeOfKind(tree, nodeId, rabbit::NodeKind::LOCK));
        if (lock && p.numStars < lock->threshold) refuse(STAR_SHORTAGE, "星が足りません");
        Json entry = {{"node_id", nodeId}, {"node_kind", "LOCK"}, {"unlock", 1}};
        putProgress(p, entry);
        Json a = ok(now);
        a["progress"] = Json::array({entry});
        return a;
    };
    r["api/stage/gift"] = [e, tree](const Request& q, Player& p, double now) {
        const std::string nodeId = textMember(objectMember(q.json, "player"), "node_id");
        auto gift = std::dynamic_pointer_cast<const rabbit::GiftNode>(nodeOfKind(tree, nodeId, rabbit::NodeKind::GIFT));
        Json entry = {{"node_id", nodeId}, {"node_kind", "GIFT"}, {"gift", 1}};
        if (!truthy(p.progressOf(nodeId), "gift")) {
            const rabbit::GoodsKind& kind = gift ? gift->itemKind : rabbit::GoodsKind::ITEM_KASHIWA;
            const int count = gift ? gift->numItems : 1;
            std::vector<std::string> keys;
            if (&kind == &rabbit::GoodsKind::ALL_ITEM)
                keys.assign(PlayerRules::ITEM_KEYS, PlayerRules::ITEM_KEYS + 5);
            else if (&kind == &rabbit::GoodsKind::RUBY)
                p.fvmoney += count;
            else if (&kind == &rabbit::GoodsKind::NINJIN)
                p.stamina += count;
            else
                keys.push_back(kind.toString());
            for (const auto& k : keys)
                if (p.items[k] + count > e.itemCap) refuse(ITEM_FULL, "アイテムがいっぱいです");
            for (const auto& k : keys) p.items[k] += count;
            putProgress(p, entry);
        }
        Json a = staminaOf(p, wallet(p, ok(now)));
        a["progress"] = Json::array({entry});
        a["num_items"] = itemsOf(p);
        return a;
    };
    r["api/stage/event"] = [tree](const Request& q, Player& p, double now) {
        const std::string nodeId = textMember(objectMember(q.json, "player"), "node_id");
        nodeOfKind(tree, nodeId, rabbit::NodeKind::EVENT);
        Json entry = {{"node_id", nodeId}, {"node_kind", "EVENT"}, {"event", 1}};
        putProgress(p, entry);
        Json a = ok(now);
        a["progress"] = Json::array({entry});
        return a;
    };
}

// ---- stage_data/: one node's tree data and plays ----

void stageDataRules(RuleTable& r, const Tree& tree) {
    r["api/stage_data/detail"] = [tree](const Request& q, Player& p, double now) {
        // With a node id, that node's tree data and progress; without, the progress of every node.
        Json a = ok(now);
        auto it = q.json.find("node_id");
        if (it == q.json.end() || it->is_null()) {
            a["progress"] = p.progress;
            return a;
        }
        if (!it->is_string()) refuse(BAD_REQUEST, "the member node_id must be a text");
        const std::string nodeId = it->get<std::string>();
        if (tree && !tree->getNodeById(nodeId)) refuse(BAD_REQUEST, "no node " + nodeId);
        Json detail = {{"node_id", nodeId}};
        if (tree) {
            auto node = tree->getNodeById(nodeId);
            detail["area_id"] = node->areaId;
            detail["node_kind"] = node->nodeKind.toString();
            if (auto game = std::dynamic_pointer_cast<const rabbit::GameNode>(node)) {
                detail["node_name"] = game->nodeName;
                detail["target_time"] = game->targetTime;
                detail["retry_vmoney"] = game->retryVMoney;
            }
        }
        int plays = 0, clears = 0;
        for (const auto& play : p.plays)
            if (play.nodeId == nodeId) {
                ++plays;
                clears += play.state == Play::FINISHED || play.state == Play::AGAIN;
            }
        detail["plays"] = plays;
        detail["clears"] = clears;
        if (const Json* entry = p.progressOf(nodeId)) detail["progress"] = *entry;
        a["detail"] = detail;
        return a;
    };
}

// ---- shop_stamina/: a full refill for rubies ----

void shopStaminaRules(RuleTable& r, const Economy& e) {
    r["api/shop_stamina/buy"] = [e](const Request& q, Player& p, double now) {
        const Json& player = objectMember(q.json, "player");
        if (countMember(player, "use_vmoney") != e.staminaPrice) refuse(TOKEN_DISCREPANCY, "価格が一致しません");
        if (p.stamina >= p.maxStamina) refuse(STAMINA_HEAL_FAILED, "スタミナは満タンです");
        pay(p, e.staminaPrice, player, true);
        p.stamina = p.maxStamina;
        p.healTime = std::floor(now);
        return staminaOf(p, wallet(p, ok(now)));
    };
}

// ---- shop_item/: the item shop's menu and its purchases ----

Json itemMenuAnswer(const Economy& e, const Player& p, double now) {
    Json a = ok(now);
    Json menu = Json::object(), status = Json::object();
    const int total = p.vmoney + p.fvmoney;
    for (const auto& c : e.commodities) {
        menu[c.key] = {{"name", c.name}, {"index", c.index}, {"icon_id", c.iconId}, {"price", c.price}, {"contents", c.contents}};
        const bool full = std::any_of(c.contents.begin(), c.contents.end(), [&](const std::string& k) {
            auto it = p.items.find(k);
            return it != p.items.end() && it->second >= e.itemCap;
        });
        status[c.key] = full ? "FULL" : total < c.price ? "LESS" : "CAN_BUY";
    }
    a["menu"] = menu;
    a["commodity_status"] = status;
    a["num_items"] = itemsOf(p);
    return wallet(p, a);
}

void shopItemRules(RuleTable& r, const Economy& e) {
    r["api/shop_item/menu"] = [e](const Request& q, Player& p, double now) {
        // The items spent so far in the open play are settled here: the client counts anew after.
        const auto spent = spentOf(q.json);
        Play* play = p.openPlay();
        spend(p, spent, play);
        return itemMenuAnswer(e, p, now);
    };
    r["api/shop_item/buy"] = [e](const Request& q, Player& p, double now) {
        const Json& player = objectMember(q.json, "player");
        const std::string key = textMember(player, "commodity_id");
        auto c = std::find_if(e.commodities.begin(), e.commodities.end(),
                              [&](const PlayerRules::Commodity& x) { return x.key == key; });
        if (c == e.commodities.end()) refuse(PRODUCT_IS_UNAVAILABLE, "この商品はありません");
        if (countMember(player, "use_vmoney") != c->price) refuse(TOKEN_DISCREPANCY, "価格が一致しません");
        for (const auto& k : c->contents)
            if (p.items[k] + 1 > e.itemCap) refuse(ITEM_FULL, "アイテムがいっぱいです");
        pay(p, c->price, player, false);
        for (const auto& k : c->contents) ++p.items[k];
        Json a = wallet(p, ok(now));
        a["num_items"] = itemsOf(p);
        return a;
    };
}

// ---- payment_android/: the ruby store, its age check and the purchase settle ----

// The percent escapes of a URI component undone.
std::string uriDecoded(const std::string& text) { return GameProtocol::percentDecode(text, false); }

// Whole years from a "YYYY-MM-DD" birthday to today's date (the calendar's, not the game clock's);
// -1 for a text that is no real date, one in the future, or one before 1901.
int ageOf(const std::string& birthday) {
    int y = 0, m = 0, d = 0;
    char dash1 = 0, dash2 = 0;
    std::istringstream in(birthday);
    if (birthday.size() != 10 || !(in >> y >> dash1 >> m >> dash2 >> d) || dash1 != '-' || dash2 != '-') return -1;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y <= 1900 || m < 1 || m > 12 || d < 1 || d > days[m - 1] + (m == 2 && leap ? 1 : 0)) return -1;
    const std::time_t t = std::time(nullptr);
    std::tm today{};
    gmtime_r(&t, &today);
    const int ty = today.tm_year + 1900, tm = today.tm_mon + 1, td = today.tm_mday;
    if (y > ty || (y == ty && (m > tm || (m == tm && d > td)))) return -1;
    return ty - y - ((tm < m || (tm == m && td < d)) ? 1 : 0);
}

// The client's age groups: 1 under sixteen, 2 under twenty, 3 adult; 0 while unknown.
int ageGroupOf(const std::optional<std::string>& birthday) {
    if (!birthday) return 0;
    const int age = ageOf(*birthday);
    if (age < 0) return 0;
    return age < AGE_SIXTEEN ? 1 : age < AGE_TWENTY ? 2 : 3;
}

const PlayerRules::Product& productOf(const Economy& e, const std::string& key) {
    auto it = std::find_if(e.products.begin(), e.products.end(), [&](const PlayerRules::Product& x) { return x.key == key; });
    if (it == e.products.end()) refuse(PRODUCT_IS_UNAVAILABLE, "この商品はありません");
    return *it;
}

void paymentRules(RuleTable& r, const Economy& e) {
    r["api/payment_android/menu"] = [e](const Request& q, Player& p, double now) {
        int code = 0;
        if (auto it = q.json.find("birthday"); it != q.json.end() && !it->is_null()) {
            if (!it->is_string() || ageOf(it->get<std::string>()) < 0)
                refuse(BIRTHDAY_FAIL, "生年月日が正しくありません");
            p.birthday = it->get<std::string>();
            code = BIRTHDAY_OK;
        }
        Json a = ok(now);
        a["result_code"] = code;
        Json menu = Json::object(), status = Json::object();
        for (const auto& x : e.products) {
            menu[x.key] = {{"name", x.name}, {"index", x.index}, {"asset_id", x.assetId}, {"subtexture_id", x.subtextureId},
                           {"price", x.price}};
            status[x.key] = p.birthday ? "CAN_BUY" : "AGE_AUTH";
        }
        a["menu"] = menu;
        a["product_status"] = status;
        a["age_group"] = ageGroupOf(p.birthday);
        return a;
    };
    r["api/payment_android/start"] = [e](const Request& q, Player&, double now) {
        productOf(e, textMember(objectMember(q.json, "payment"), "product_key"));
        return ok(now);
    };
    r["api/payment_android/finish"] = [e](const Request& q, Player& p, double now) {
        const Json& payment = objectMember(q.json, "payment");
        const PlayerRules::Product& x = productOf(e, textMember(payment, "product_key"));
        const std::string key = uriDecoded(textMember(payment, "payment_key"));
        const std::string receipt = uriDecoded(textMember(payment, "original_reciept"));
        if (key.empty() || receipt.empty()) refuse(PURCHASE_RECEIPT_INCORRECT, "購入情報が正しくありません");
        for (const auto& done : p.purchases)
            if (done.paymentKey == key) refuse(PURCHASE_DUPLICATE_ERROR, "この購入は反映済みです");
        p.purchases.push_back({key, x.key, x.rubies, now});
        p.vmoney += x.rubies;
        return wallet(p, ok(now));
    };
}

// ---- sns/: a post the player made ----

void snsRules(RuleTable& r) {
    r["api/sns/posted_notify"] = [](const Request& q, Player& p, double now) {
        if (auto it = q.json.find("type"); it != q.json.end() && !it->is_null()) wholeOf(*it, "type");
        ++p.posts;
        return ok(now);
    };
}

// ---- friends/: the friend list and the profile ----
// The list, removal, ids, adding, the social link and the map's friends are stand-ins for one
// player kept alone; the local server answers them over all the players it keeps
// (LocalGameServer::installFriends).

// A friend id as the client sends them: printable ASCII, no blanks.
bool wellFormedId(const std::string& id) {
    return std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// The ids of "data": Base64 of raw deflate of the ids joined by commas. Text that does not unpack
// so is the request's fault.
std::vector<std::string> unpackIds(const Json& request) {
    std::string joined;
    try {
        joined = platform::toString(platform::Zlib::inflate(platform::Base64::decode(textMember(request, "data")),
                                                            platform::Zlib::Format::Raw, MAX_PACKED_IDS_BYTES));
    } catch (const RequestError&) {
        throw;
    } catch (const std::exception&) {
        refuse(BAD_REQUEST, "the member data is not a packed list of ids");
    }
    std::vector<std::string> out;
    std::stringstream in(joined);
    for (std::string id; std::getline(in, id, ',');) {
        if (!wellFormedId(id)) refuse(BAD_REQUEST, "the member data holds an id that is not printable text");
        if (!id.empty()) out.push_back(id);
    }
    return out;
}

void friendsRules(RuleTable& r) {
    // One player kept alone knows no other player's profile: the rows carry the ids.
    r["api/friends/get_list"] = [](const Request& q, Player& p, double now) {
        Json a = ok(now);
        PlayerRules::friendListPage(a, p.friends, q.json, [](const std::string& id) {
            return Json{{"user_id", id}, {"profile_image_url", nullptr}};
        });
        return a;
    };
    r["api/friends/bye"] = [](const Request& q, Player& p, double now) {
        for (const auto& id : unpackIds(q.json))
            p.friends.erase(std::remove(p.friends.begin(), p.friends.end(), id), p.friends.end());
        return ok(now);
    };
    r["api/friends/add_friend"] = [](const Request& q, Player& p, double now) {
        p.friends.push_back("by-" + textMember(q.json, "friend_temp_id"));
        return ok(now);
    };
    r["api/friends/publish_id"] = [](const Request&, Player&, double now) {
        Json a = ok(now);
        a["friend_temp_id"] = "123456789";
        a["ttl"] = FRIEND_ID_TTL_S;
        return a;
    };
    r["api/friends/register"] = [](const Request& q, Player& p, double now) {
        const Json& profile = objectMember(q.json, "profile");
        if (!flat(profile)) refuse(BAD_REQUEST, "the members of profile must be plain values");
        p.profile = profile;
        if (q.json.contains("data"))
            for (const auto& id : unpackIds(q.json)) p.friends.push_back(id);
        Json a = ok(now);
        a["profile"] = p.profile;
        return a;
    };
    r["api/friends/update_profile"] = [](const Request& q, Player& p, double now) {
        const std::string name = textMember(q.json, "name");
        // Friends see the name in their lists: a blank one would be a row without a name.
        if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; }))
            refuse(BAD_REQUEST, "名前を入力してください");
        p.profile["name"] = name;
        Json a = ok(now);
        a["profile"] = p.profile;
        return a;
    };
    r["api/friends/association"] = [](const Request& q, Player&, double now) {
        Json a = ok(now);
        a["friends"] = Json::array({{{"node_id", textMember(q.json, "area_id") + "-1"},
                                     {"name", "friend"},
                                     {"profile_image_url", "https://img.test/1.png"}}});
        return a;
    };
    r["api/friends/dissolve"] = [](const Request&, Player& p, double now) {
        p.profile.erase("twitter_id");
        p.profile.erase("screen_name");
        p.profile.erase("profile_image_url");
        Json a = ok(now);
        a["profile"] = p.profile;
        return a;
    };
}

// ---- mail/: the inbox and its presents ----

// The sent time as the game reads it: the server's local date and time, "YYYY-MM-DD hh:mm:ss".
std::string mailDatetime(double sent) {
    const std::time_t t = static_cast<std::time_t>(std::floor(sent));
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

bool anyUnread(const Player& p) {
    return std::any_of(p.mails.begin(), p.mails.end(), [](const Mail& m) { return m.status != Mail::READ; });
}

void mailRules(RuleTable& r, const Economy& e) {
    r["api/mail/inbox"] = [](const Request&, Player& p, double now) {
        // The game lists the mails by their keys as text: keys of one width, newest first.
        Json list = Json::object();
        const std::size_t width = std::to_string(p.mails.size()).size();
        std::size_t rank = 0;
        for (auto m = p.mails.rbegin(); m != p.mails.rend(); ++m, ++rank) {
            std::string key = std::to_string(rank);
            key.insert(0, width - key.size(), '0');
            list[key] = {{"mail_id", m->mailId},
                         {"status", m->status},
                         {"asset_id", m->assetId},
                         {"datetime", mailDatetime(m->sent)},
                         {"subject", m->subject}};
        }
        Json a = ok(now);
        a["mail_list"] = list;
        a["mail_unread"] = p.mailUnread;
        return a;
    };
    r["api/mail/receive"] = [e](const Request& q, Player& p, double now) {
        const std::string id = textMember(q.json, "mail_id");
        Mail* mail = p.findMail(id);
        if (!mail) refuse(BAD_REQUEST, "このメールはありません");
        const bool present = mail->hasPresent();
        bool handedOver = false;
        if (present && !mail->received) {
            for (const auto& [k, n] : mail->items)
                if (p.items[k] + n > e.itemCap) {
                    // The box is full: the mail is shown, stays unread and keeps its present.
                    Json a = staminaOf(p, wallet(p, ok(now)));
                    a["result_code"] = ITEM_FULL;
                    a["result_message"] = "アイテムがいっぱいです";
                    a["mail_body"] = {{"message", mail->message}, {"present_flag", 1}, {"get_goods_flag", 0}};
                    a["mail_unread"] = p.mailUnread;
                    a["num_items"] = itemsOf(p);
                    return a;
                }
            for (const auto& [k, n] : mail->items) p.items[k] += n;
            p.fvmoney += mail->rubies;
            p.stamina += mail->stamina;
            mail->received = true;
            handedOver = true;
        }
        mail->status = Mail::READ;
        p.mailUnread = anyUnread(p) ? 1 : 0;
        Json a = staminaOf(p, wallet(p, ok(now)));
        a["mail_body"] = {{"message", mail->message}, {"present_flag", present ? 1 : 2}, {"get_goods_flag", handedOver ? 1 : 0}};
        a["mail_unread"] = p.mailUnread;
        a["num_items"] = itemsOf(p);
        return a;
    };
}

// ---- tool/: the takeover of a player by another device ----
// Stand-ins for one player kept alone; the local server answers the code's publishing, the
// sign-ins' tokens and candidates and the takeover start over all the players it keeps
// (LocalGameServer::installTakeover).

void toolRules(RuleTable& r) {
    r["api/tool/json_record"] = [](const Request&, Player&, double now) {
        Json a = ok(now);
        a["relation_code"] = "AB12CD34";
        a["ttl"] = TAKEOVER_CODE_TTL_S;
        return a;
    };
    r["api/tool/generate"] = [](const Request&, Player&, double now) {
        Json a = ok(now);
        a["oauth_token"] = "request-token";
        return a;
    };
    r["api/tool/candidates"] = [](const Request&, Player& p, double now) {
        Json a = ok(now);
        a["candidates"] = Json::array({{{"user_id", "7654321"}, {"vmoney", 3}, {"fvmoney", 4}, {"num_stars", 12},
                                        {"num_items", itemsOf(p)}}});
        return a;
    };
    r["api/tool/takeover_start"] = [](const Request&, Player&, double now) {
        Json a = ok(now);
        a["transaction_id"] = "tx-1";
        a["user_id"] = "7654321";
        return a;
    };
    // A game-service account signed in on the device: the player keeps its id, one per service.
    r["api/tool/register"] = [](const Request& q, Player& p, double now) {
        const int service = countMember(q.json, "service");
        const std::string individual = textMember(q.json, "individual");
        if (individual.empty()) refuse(BAD_REQUEST, "the member individual is empty");
        p.services[service] = individual;
        return ok(now);
    };
    r["api/tool/self_certificate"] = [](const Request&, Player&, double now) { return ok(now); };
}

// The calls that charge stamina or rubies, or credit rubies: a repeat of the last one is answered
// from what the player keeps of it.
const std::set<std::string> CHARGING = {"api/stage/start", "api/stage/play_continue", "api/shop_item/buy",
                                        "api/shop_stamina/buy", "api/payment_android/finish"};

// What tells one call from another: the digest of its J, every member included.
std::string requestDigest(const Json& request) {
    return platform::Sha1::hexDigest(request.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// What a charge changes and a repeat must find as the charge left it: a call that comes again
// after the wallet, the stamina, the stock or the open play changed otherwise is a new call.
std::string stateDigest(const Player& p) {
    const Play* open = p.openPlay();
    const Json state = {p.vmoney, p.fvmoney, p.stamina, p.maxStamina, p.healTime, p.items, p.purchases.size(),
                        open ? Json{open->playId, open->nodeId, open->continues, open->spent} : Json()};
    return platform::Sha1::hexDigest(state.dump());
}

}  // namespace

const char* const PlayerRules::ITEM_KEYS[5] = {"ITEM_KASHIWA", "ITEM_ISOBE", "ITEM_ICE", "ITEM_TSUKIMI", "ITEM_KINAKO"};

std::vector<PlayerRules::Commodity> PlayerRules::defaultCommodities() {
    return {{"all_1", "アイテムセット", 0, "ICON_ALL", 20, {ITEM_KEYS, ITEM_KEYS + 5}},
            {"skim_1", "かしわもち", 1, "ICON_SKIM", 5, {"ITEM_KASHIWA"}},
            {"balloon_1", "いそべもち", 2, "ICON_BALLOON", 5, {"ITEM_ISOBE"}},
            {"skate_1", "アイスもち", 3, "ICON_SKATE", 5, {"ITEM_ICE"}},
            {"cloud_1", "つきみもち", 4, "ICON_CLOUD", 5, {"ITEM_TSUKIMI"}},
            {"pestle_1", "きなこもち", 5, "ICON_PESTLE", 5, {"ITEM_KINAKO"}}};
}

std::vector<PlayerRules::Product> PlayerRules::defaultProducts() {
    return {{"ruby_10", "ルビー10個", 0, "SHOP", "RUBY_1", "¥120", 10},
            {"ruby_55", "ルビー55個", 1, "SHOP", "RUBY_2", "¥600", 55},
            {"ruby_120", "ルビー120個", 2, "SHOP", "RUBY_3", "¥1,200", 120}};
}

PlayerRules::PlayerRules(Economy economy, std::shared_ptr<const rabbit::StageTree> tree)
    : economy_(std::move(economy)), tree_(std::move(tree)), rules_(rules()) {}

Player PlayerRules::newPlayer(const std::string& userID, const std::string& uuid, double now) const {
    Player p;
    p.userID = userID;
    p.uuid = uuid;
    p.vmoney = economy_.startVmoney;
    p.fvmoney = economy_.startFvmoney;
    p.stamina = economy_.startStamina;
    p.maxStamina = economy_.maxStamina;
    p.healTime = std::floor(now);
    for (const char* k : ITEM_KEYS) p.items[k] = economy_.startItems;
    p.profile = {{"name", "うさぎ"}};
    p.addMail(welcomeMail(now));
    // Cleared within the stage's target time and without a miss.
    for (const auto& nodeId : economy_.startCleared) {
        auto node = gameNode(tree_, nodeId);
        recordClear(economy_, tree_, p, nodeId, node ? node->targetTime : economy_.fallbackTargetTime, 0);
    }
    return p;
}

Mail PlayerRules::welcomeMail(double now) {
    Mail m;
    m.assetId = MAIL_ICON_RUBY;
    m.sent = std::floor(now);
    m.subject = "ようこそ";
    m.message = "遊んでくれてありがとう!ルビーを5個プレゼントします。";
    m.rubies = 5;
    return m;
}

Json PlayerRules::settings() const { return settingsOf(economy_); }

Json PlayerRules::handshakeAnswer(const Player& p) const {
    Json a = {{"result_code", 0}, {"result_message", ""}, {"etc", settings()}, {"system", p.system}};
    if (const Play* open = p.openPlay()) a["interrupted"] = {{"node_id", open->nodeId}, {"play_id", open->playId}};
    return a;
}

void PlayerRules::heal(Player& p, double now) const {
    const double t = std::floor(now);
    if (p.stamina >= p.maxStamina) {
        p.healTime = t;
        return;
    }
    if (economy_.recoveryTime <= 0 || t <= p.healTime) return;
    const long long healed =
        std::min<long long>(static_cast<long long>((t - p.healTime) / economy_.recoveryTime), p.maxStamina - p.stamina);
    p.stamina += static_cast<int>(healed);
    p.healTime += static_cast<double>(healed) * economy_.recoveryTime;
}

std::vector<std::string> PlayerRules::packedIds(const Json& request) { return unpackIds(request); }

void PlayerRules::friendListPage(Json& answer, const std::vector<std::string>& friends, const Json& request,
                                 const std::function<Json(const std::string&)>& rowOf) {
    const auto wholeOr = [&request](const char* key, long long fallback) {
        if (!request.is_object()) return fallback;
        auto it = request.find(key);
        return it == request.end() || it->is_null() ? fallback : wholeOf(*it, key);
    };
    const long long page = wholeOr("page", 1);
    const long long amount = wholeOr("amount", 5);
    if (amount < 1 || amount > MAX_LIST_AMOUNT) refuse(BAD_REQUEST, "the member amount is out of range");
    const auto count = static_cast<long long>(friends.size());
    Json rows = Json::array();
    // A page far beyond the end is empty; the test comes first so that no product overflows.
    if (page <= 1 || page - 1 <= count / amount) {
        const long long first = page <= 1 ? 0 : (page - 1) * amount;
        for (long long i = first; i < first + amount && i < count; ++i)
            rows.push_back(rowOf(friends[static_cast<std::size_t>(i)]));
    }
    answer["friends"] = friends.size();
    if (!rows.empty()) answer["data"] = rabbit::compress(rows.dump());
}

bool PlayerRules::needsAllPlays(const std::string& path) {
    return path.rfind("api/stage/", 0) == 0 || path.rfind("api/stage_data/", 0) == 0;
}

std::vector<std::string> PlayerRules::endpoints() const {
    std::vector<std::string> out;
    for (const auto& [path, rule] : rules_) out.push_back(path);
    return out;
}

Json PlayerRules::answer(const std::string& path, const Request& request, Player& player, double now,
                         bool* stored) const {
    auto it = rules_.find(path);
    if (it == rules_.end()) refuse(BAD_REQUEST, "no handler for " + path);
    if (!request.json.is_object()) refuse(BAD_REQUEST, "the request is not an object");
    // The protocol's reader bounds what comes over the wire; a request made otherwise is held to
    // the same bound before any rule copies a part of it.
    if (BoundedJson::depthOf(request.json) > BoundedJson::MAX_DEPTH)
        refuse(BAD_REQUEST, "the request nests deeper than " + std::to_string(BoundedJson::MAX_DEPTH) + " levels");
    // Worked on a copy, so a refusal half-way leaves the player as it was. What a player keeps of
    // requests is one level deep (see flat), so the copy never recurses into request data.
    const bool charging = CHARGING.count(path) != 0;
    const std::string digest = charging ? requestDigest(request.json) : std::string();
    if (charging && player.lastCharge && player.lastCharge->path == path && player.lastCharge->request == digest &&
        player.lastCharge->state == stateDigest(player)) {
        if (stored) *stored = false;
        return player.lastCharge->answer;
    }
    Player changed = player;
    heal(changed, now);
    Json a = it->second(request, changed, now);
    Player healed = player;
    heal(healed, now);
    if (charging)
        changed.lastCharge = ChargeAnswer{path, digest, stateDigest(changed), a};
    else if (!(changed == healed))
        // Once anything else changed the player, the answer kept would tell of an older state.
        changed.lastCharge.reset();
    if (stored) *stored = !(changed == healed);
    player = std::move(changed);
    return a;
}

// The table of every endpoint family.
std::map<std::string, PlayerRules::Rule> PlayerRules::rules() const {
    std::map<std::string, Rule> r;
    playerRules(r, economy_);
    stagePlayRules(r, economy_, tree_);
    stageNodeRules(r, economy_, tree_);
    stageDataRules(r, tree_);
    shopStaminaRules(r, economy_);
    shopItemRules(r, economy_);
    paymentRules(r, economy_);
    snsRules(r);
    friendsRules(r);
    mailRules(r, economy_);
    toolRules(r);
    return r;
}

}  // namespace rabbitserver
