#include "support/gameserver/PlayerServer.h"

#include <algorithm>
#include <sstream>

#include "utils/compress.h"
#include "utils/decompress.h"

namespace testsupport {

namespace {

using Json = nlohmann::json;

const char* const ITEM_KEYS[] = {"ITEM_KASHIWA", "ITEM_ISOBE", "ITEM_ICE", "ITEM_TSUKIMI", "ITEM_KINAKO"};

Json ok(const PlayerServer::Player& p) { return {{"result_code", 0}, {"result_message", ""}, {"server_time", p.serverTime}}; }

Json failure(int code, const std::string& message) { return {{"result_code", code}, {"result_message", message}}; }

Json itemsOf(const PlayerServer::Player& p) {
    Json out = Json::object();
    for (const auto& [k, v] : p.items) out[k] = v;
    return out;
}

std::string nodeOf(const GameServer::Received& r) { return r.json.at("player").at("node_id").get<std::string>(); }

int intOf(const Json& v) { return v.is_number() ? v.get<int>() : std::stoi(v.get<std::string>()); }

// Replaces or adds the node's entry of the progress list.
void putProgress(PlayerServer::Player& p, const Json& entry) {
    for (auto& e : p.progress)
        if (e["node_id"] == entry["node_id"]) {
            e = entry;
            return;
        }
    p.progress.push_back(entry);
}

void spend(PlayerServer::Player& p, const Json& spent) {
    for (const char* k : ITEM_KEYS) p.items[k] = std::max(0, p.items[k] - intOf(spent.at(k)));
}

// Takes the free rubies first; false when the wallet cannot pay.
bool pay(PlayerServer::Player& p, int price) {
    if (p.vmoney + p.fvmoney < price) return false;
    int fromFree = std::min(price, p.fvmoney);
    p.fvmoney -= fromFree;
    p.vmoney -= price - fromFree;
    return true;
}

Json wallet(const PlayerServer::Player& p, Json answer) {
    answer["vmoney"] = p.vmoney;
    answer["fvmoney"] = p.fvmoney;
    return answer;
}

std::vector<std::string> unpackIds(const std::string& packed) {
    std::vector<std::string> out;
    std::stringstream in(rabbit::decompress(packed));
    for (std::string id; std::getline(in, id, ',');) out.push_back(id);
    return out;
}

Json startPlay(PlayerServer::Player& p) {
    if (p.stamina <= 0) return failure(50, "スタミナが足りません");
    if (p.stamina == p.maxStamina) p.healTime = p.serverTime;
    --p.stamina;
    Json a = ok(p);
    a["current_stamina"] = p.stamina;
    a["stamina_heal_time"] = p.healTime;
    return a;
}

}  // namespace

Json PlayerServer::loadAnswer(const Player& p) {
    Json a = wallet(p, ok(p));
    a["current_stamina"] = p.stamina;
    a["max_stamina"] = p.maxStamina;
    a["stamina_heal_time"] = p.healTime;
    a["num_stars"] = p.numStars;
    a["num_items"] = itemsOf(p);
    a["profile"] = p.profile;
    a["mail_unread"] = p.mailUnread;
    a["etc"] = {{"stamina_shop", {{"recovery_time", p.recoveryTime}, {"price", p.staminaPrice}}}};
    return a;
}

PlayerServer::Player PlayerServer::player() const {
    std::lock_guard lock(mutex_);
    return player_;
}

void PlayerServer::update(const std::function<void(Player&)>& change) {
    std::lock_guard lock(mutex_);
    change(player_);
}

void PlayerServer::route(GameServer& server, const std::string& path, Handler handler) {
    server.on(path, [this, handler = std::move(handler)](const GameServer::Received& r) {
        std::lock_guard lock(mutex_);
        return handler(r, player_);
    });
}

PlayerServer::PlayerServer(GameServer& server) {
    route(server, "api/player/load", [](const auto&, Player& p) { return loadAnswer(p); });
    route(server, "api/player/progress", [](const auto&, Player& p) {
        Json a = ok(p);
        a["progress"] = p.progress;
        return a;
    });
    route(server, "api/sns/posted_notify", [](const auto&, Player& p) { return ok(p); });

    route(server, "api/stage/start", [](const auto&, Player& p) { return startPlay(p); });
    route(server, "api/stage/again", [](const auto& r, Player& p) {
        spend(p, r.json.at("spend_items"));
        Json a = startPlay(p);
        a["num_items"] = itemsOf(p);
        return a;
    });
    route(server, "api/stage/finish", [](const auto& r, Player& p) {
        const Json& player = r.json.at("player");
        const int time = intOf(player.at("clear_time"));
        const int miss = intOf(player.at("num_miss"));
        spend(p, r.json.at("spend_items"));
        Json entry = {{"node_id", nodeOf(r)},           {"node_kind", "GAME"},
                      {"clear_time", time},             {"num_miss", miss},
                      {"achievement_clear", 1},         {"achievement_no_miss", miss == 0 ? 1 : 0},
                      {"achievement_target_time", time <= p.targetTime ? 1 : 0}};
        putProgress(p, entry);
        p.numStars += 1 + entry["achievement_no_miss"].get<int>() + entry["achievement_target_time"].get<int>();
        Json a = ok(p);
        a["progress"] = Json::array({entry});
        a["num_stars"] = p.numStars;
        a["num_items"] = itemsOf(p);
        a["message"] = "クリア!";
        return a;
    });
    route(server, "api/stage/cancel", [](const auto&, Player& p) {
        ++p.stamina;
        Json a = ok(p);
        a["current_stamina"] = p.stamina;
        return a;
    });
    route(server, "api/stage/abort", [](const auto& r, Player& p) {
        spend(p, r.json.at("spend_items"));
        Json a = ok(p);
        a["num_items"] = itemsOf(p);
        return a;
    });
    route(server, "api/stage/play_continue", [](const auto& r, Player& p) {
        if (!pay(p, intOf(r.json.at("player").at("use_vmoney")))) return failure(101, "ルビーが足りません");
        return wallet(p, ok(p));
    });
    route(server, "api/stage/unlock", [](const auto& r, Player& p) {
        Json entry = {{"node_id", nodeOf(r)}, {"node_kind", "LOCK"}, {"unlock", 1}};
        putProgress(p, entry);
        Json a = ok(p);
        a["progress"] = Json::array({entry});
        return a;
    });
    route(server, "api/stage/gift", [](const auto& r, Player& p) {
        Json entry = {{"node_id", nodeOf(r)}, {"node_kind", "GIFT"}, {"gift", 1}};
        putProgress(p, entry);
        ++p.items["ITEM_KASHIWA"];
        Json a = ok(p);
        a["progress"] = Json::array({entry});
        a["num_items"] = itemsOf(p);
        return a;
    });
    route(server, "api/stage/event", [](const auto& r, Player& p) {
        Json entry = {{"node_id", nodeOf(r)}, {"node_kind", "EVENT"}, {"event", 1}};
        putProgress(p, entry);
        Json a = ok(p);
        a["progress"] = Json::array({entry});
        return a;
    });

    route(server, "api/shop_stamina/buy", [](const auto& r, Player& p) {
        if (!pay(p, intOf(r.json.at("player").at("use_vmoney")))) return failure(101, "ルビーが足りません");
        p.stamina = p.maxStamina;
        Json a = wallet(p, ok(p));
        a["current_stamina"] = p.stamina;
        return a;
    });
    route(server, "api/shop_item/menu", [](const auto&, Player& p) {
        Json a = ok(p);
        a["menu"] = {{"skim_1", {{"name", "Skim"}, {"index", 1}, {"icon_id", "ICON_SKIM"}, {"price", 5},
                                 {"contents", {"ITEM_KASHIWA"}}}},
                     {"all_1", {{"name", "All items"}, {"index", 0}, {"icon_id", "ICON_ALL"}, {"price", 20},
                                {"contents", {"ITEM_KASHIWA", "ITEM_ISOBE", "ITEM_ICE", "ITEM_TSUKIMI", "ITEM_KINAKO"}}}}};
        const int total = p.vmoney + p.fvmoney;
        a["commodity_status"] = {{"skim_1", total >= 5 ? "CAN_BUY" : "LESS"}, {"all_1", total >= 20 ? "CAN_BUY" : "LESS"}};
        return a;
    });
    route(server, "api/shop_item/buy", [](const auto& r, Player& p) {
        const Json& player = r.json.at("player");
        if (!pay(p, intOf(player.at("use_vmoney")))) return failure(101, "ルビーが足りません");
        if (player.at("commodity_id") == "all_1")
            for (const char* k : ITEM_KEYS) ++p.items[k];
        else
            ++p.items["ITEM_KASHIWA"];
        Json a = wallet(p, ok(p));
        a["num_items"] = itemsOf(p);
        return a;
    });
    route(server, "api/payment_android/menu", [](const auto& r, Player& p) {
        Json a = ok(p);
        if (r.json.contains("birthday")) a["result_code"] = 200;
        a["menu"] = {{"ruby_100", {{"name", "100 rubies"}, {"index", 0}, {"asset_id", "SHOP"}, {"subtexture_id", "RUBY_1"},
                                   {"price", "¥120"}}}};
        a["product_status"] = {{"ruby_100", "CAN_BUY"}};
        a["age_group"] = 2;
        return a;
    });
    route(server, "api/payment_android/start", [](const auto&, Player& p) { return ok(p); });
    route(server, "api/payment_android/finish", [](const auto&, Player& p) {
        p.vmoney += 100;
        return wallet(p, ok(p));
    });

    route(server, "api/friends/get_list", [](const auto&, Player& p) {
        Json list = Json::array();
        for (const auto& id : p.friends)
            list.push_back({{"user_id", id}, {"name", "friend " + id}, {"screen_name", nullptr}, {"profile_image_url", nullptr}});
        Json a = ok(p);
        a["friends"] = p.friends.size();
        a["data"] = rabbit::compress(list.dump());
        return a;
    });
    route(server, "api/friends/bye", [](const auto& r, Player& p) {
        for (const auto& id : unpackIds(r.json.at("data").template get<std::string>()))
            p.friends.erase(std::remove(p.friends.begin(), p.friends.end(), id), p.friends.end());
        return ok(p);
    });
    route(server, "api/friends/add_friend", [](const auto& r, Player& p) {
        p.friends.push_back("by-" + r.json.at("friend_temp_id").template get<std::string>());
        return ok(p);
    });
    route(server, "api/friends/publish_id", [](const auto&, Player& p) {
        Json a = ok(p);
        a["friend_temp_id"] = "123456789";
        a["ttl"] = 10800;
        return a;
    });
    route(server, "api/friends/register", [](const auto& r, Player& p) {
        p.profile = r.json.at("profile");
        if (r.json.contains("data"))
            for (const auto& id : unpackIds(r.json.at("data").template get<std::string>())) p.friends.push_back(id);
        Json a = ok(p);
        a["profile"] = p.profile;
        return a;
    });
    route(server, "api/friends/update_profile", [](const auto& r, Player& p) {
        p.profile["name"] = r.json.at("name");
        Json a = ok(p);
        a["profile"] = p.profile;
        return a;
    });
    route(server, "api/friends/association", [](const auto& r, Player& p) {
        Json a = ok(p);
        a["friends"] = Json::array({{{"node_id", r.json.at("area_id").template get<std::string>() + "-1"},
                                     {"name", "friend"},
                                     {"profile_image_url", "https://img.test/1.png"}}});
        return a;
    });
    route(server, "api/friends/dissolve", [](const auto&, Player& p) {
        p.profile.erase("twitter_id");
        p.profile.erase("screen_name");
        p.profile.erase("profile_image_url");
        Json a = ok(p);
        a["profile"] = p.profile;
        return a;
    });
    route(server, "api/mail/inbox", [](const auto&, Player& p) {
        Json a = ok(p);
        a["mail_list"] = {{"m1", {{"title", "Welcome"}, {"present_flag", 1}}}};
        a["mail_unread"] = p.mailUnread;
        return a;
    });
    route(server, "api/mail/receive", [](const auto&, Player& p) {
        p.mailUnread = 0;
        p.fvmoney += 5;
        Json a = wallet(p, ok(p));
        a["mail_body"] = {{"message", "Here are 5 rubies"}, {"present_flag", 1}, {"get_goods_flag", 1}};
        a["mail_unread"] = p.mailUnread;
        a["num_items"] = itemsOf(p);
        return a;
    });

    route(server, "api/tool/json_record", [](const auto&, Player& p) {
        Json a = ok(p);
        a["relation_code"] = "AB12CD34";
        a["ttl"] = 3600;
        return a;
    });
    route(server, "api/tool/generate", [](const auto&, Player& p) {
        Json a = ok(p);
        a["oauth_token"] = "request-token";
        return a;
    });
    route(server, "api/tool/candidates", [](const auto&, Player& p) {
        Json a = ok(p);
        a["candidates"] = Json::array({{{"user_id", "7654321"}, {"vmoney", 3}, {"fvmoney", 4}, {"num_stars", 12},
                                        {"num_items", itemsOf(p)}}});
        return a;
    });
    route(server, "api/tool/takeover_start", [](const auto&, Player& p) {
        Json a = ok(p);
        a["transaction_id"] = "tx-1";
        a["user_id"] = "7654321";
        return a;
    });
    route(server, "api/tool/register", [](const auto&, Player& p) { return ok(p); });
    route(server, "api/tool/self_certificate", [](const auto&, Player& p) { return ok(p); });
    route(server, "api/game/commit_transaction", [](const auto&, Player& p) { return ok(p); });
}

}  // namespace testsupport
