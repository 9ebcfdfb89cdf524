// Every endpoint call of the player state, through the loopback game server: what the server
// sees after decryption, and what each answer does to the state.
#include <gtest/gtest.h>

#include <functional>

#include "data/EventNodeRecordData.h"
#include "data/GameNodeRecordData.h"
#include "data/GiftNodeRecordData.h"
#include "data/LockNodeRecordData.h"
#include "data/UserData.h"
#include "data/GameLog.h"
#include "locales/Locales.h"
#include "net/RemoteRequest.h"
#include "platform/crypto/Uuid.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "shop/Commodity.h"
#include "stage/StageTree.h"
#include "support/LogRecorder.h"
#include "support/gameserver/LoopbackGameServer.h"
#include "support/gameserver/PlayerServer.h"
#include "support/stagetree/StageTreeGenerator.h"
#include "utils/decompress.h"

using namespace rabbit;
using Json = nlohmann::json;
using Fault = testsupport::GameServer::Fault;

namespace {

constexpr const char* DEVICE = "0b8f6a4e-1c2d-4e3f-9a0b-1c2d3e4f5a6b";
constexpr const char* USER = "1000001";
// Members that accompany each signed call. lastBody removes them so that a test compares only what
// the call itself adds.
const char* const ENVELOPE[] = {"api", "resource", "version", "user_id", "system", "tree_rev"};
// An expected member "packed:T" stands for the text packing of T.
constexpr const char* PACKED = "packed:";

// Runs a real UserData against a loopback server. A test starts a call, settle drives the event
// loop until the answer is there, and lastBody shows what the server received. The player helper
// changes the server's side of the state, which the user object learns only through an answer.
class UserDataEndpoints : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Settings::set("GAME_SERVER_ORIGIN", server.origin());
        // The server has to know the same pair of user and device that the user object is given
        // below.
        server.game().registerDevice(USER, DEVICE);
        // RemoteRequest uses one client for its calls, so it is pointed at this fixture's own
        // before any call is made.
        RemoteRequest::setHttpClient(&client);
        // The one message loaded is the one ChannelAndSyncFailuresReject expects, as the text
        // "hash".
        Locales::load("<locale><messages><string name=\"response_hash_not_match\">hash</string></messages></locale>");
        StageTree::init(testsupport::StageTreeGenerator::build("AREA1: s1 > l1:lock > g1:gift > e1:event > s2"));
        user.setUuid(DEVICE);
        user.setUserID(USER);
        user.setSystem("sys-7");
        user.setTreeRevision(9);
        // Added after the setters, so the count starts with the calls of the test.
        user.addEventListener(UserData::CHANGE, [this](platform::Event&) { ++changes; });
        // The log gets some content, so that comparing the sent log means something.
        log.miss(10, -20);
        log.useItem(3, 4, "ITEM_ICE");
    }
    void TearDown() override {
        // Settings outlive the fixture object, so the server origin must not leak into the next
        // test.
        platform::Settings::reset();
    }

    // Drives the loop until the call is settled and returns its answer. An answer with a refusing
    // result code, such as 50, is still fulfilled, so callers have to look at result_code
    // themselves. A rejected call is recorded as a failure and gives a null Json; tests that
    // expect a rejection wait on the loop themselves.
    Json settle(const UserData::Answer& p) {
        EXPECT_TRUE(loop.runUntil([&] { return !p.isPending(); })) << "the call did not settle";
        if (!p.isFulfilled()) {
            ADD_FAILURE() << "the call failed: " << p.error().message();
            return Json();
        }
        return p.value();
    }

    // The members the server got, without the envelope (checked on the way).
    Json lastBody() {
        // Needs at least one request to have been sent; back() on an empty list is undefined.
        auto r = server.requests().back();
        EXPECT_TRUE(r.problems.empty()) << r.path << ": " << (r.problems.empty() ? "" : r.problems.front());
        // The signature is demanded here, so the unsigned commit call cannot use this method and
        // reads the request's form directly.
        EXPECT_TRUE(r.isSigned) << r.path;
        Json body = r.json;
        // Indexing a mutable Json adds null for an absent member, so a missing user_id fails the
        // comparison instead of throwing. body is a copy, which also makes the erasing below
        // harmless to the server's record.
        EXPECT_EQ(body["user_id"], USER);
        EXPECT_EQ(body["system"], "sys-7");
        EXPECT_EQ(body["tree_rev"], 9);
        for (const char* k : ENVELOPE) body.erase(k);
        return body;
    }

    // Equality, reading "packed:T" in the expectation as the packing of T.
    static bool sameBody(const Json& expected, const Json& actual, std::string& why, const std::string& at = "") {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (expected.is_string() && expected.get<std::string>().rfind(PACKED, 0) == 0) {
            // The comma first stores the reason and then yields false as the result.
            if (!actual.is_string()) return why = at + " is not packed text", false;
            // The unpacked texts are compared, so the test does not depend on the exact packed
            // form.
            if (decompress(actual.get<std::string>()) == expected.get<std::string>().substr(std::string(PACKED).size()))
                return true;
            return why = at + " unpacks to " + decompress(actual.get<std::string>()), false;
        }
        if (expected.is_object() && actual.is_object()) {
            // Equal sizes, together with each expected key being present, mean equal key sets. An
            // extra member sent by the client therefore fails too.
            if (expected.size() != actual.size()) return why = at + " has members " + actual.dump(), false;
            for (auto it = expected.begin(); it != expected.end(); ++it) {
                if (!actual.contains(it.key())) return why = at + "/" + it.key() + " is missing", false;
                // The path grows on the way down, so a reason can read "/player/node_id is
                // missing".
                if (!sameBody(it.value(), actual.at(it.key()), why, at + "/" + it.key())) return false;
            }
            return true;
        }
        // Arrays are compared whole at this point, so a "packed:" text inside an array would not
        // be unpacked. Numbers compare by value, whether whole or floating.
        if (expected == actual) return true;
        return why = at + " is " + actual.dump() + ", not " + expected.dump(), false;
    }

    // Members are built in this order and destroyed in reverse. The order matters: player takes
    // the server's game and client takes the loop, so both must already exist.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::LoopbackGameServer server;
    testsupport::PlayerServer player{server.game()};
    platform::HttpClient client{loop, platform::HttpClient::Options{.caFile = testsupport::LoopbackGameServer::caFile()}};
    UserData user;
    GameLog log;
    // Keeps the requests' lines off the test output.
    testsupport::LogRecorder quiet;
    int changes = 0;
};

// Repeats unit n times. The unit may take several bytes, so the result can be longer than n bytes.
std::string spaces(std::size_t n, const std::string& unit) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
}

}  // namespace

// Walks one player through the calls in table order. The cases are not independent: stamina goes
// from 3 to 2 at the start, to 1 at the retry, to 2 at the cancel and to 5 at the purchase, and
// rubies, items, friends and play ids carry over in the same way. Moving or adding a case changes
// what later ones must expect.
TEST_F(UserDataEndpoints, EveryEndpointSendsItsMembersAndSyncsItsAnswer) {
    struct Case {
        const char* name;
        // The call is kept as a function, so nothing is sent until the loop reaches the case.
        std::function<UserData::Answer()> call;
        // The body the server must see (without the envelope), given the play id before the call.
        std::function<Json(const std::string& playIdBefore)> body;
        std::function<void(const Json& answer)> check;
    };
    // Taken once before the first call and expected unchanged in each body that carries the log,
    // so sending a log must not alter it.
    const Json log1 = log.outputArray();
    // Spent items are sent with all five members, zeros included. As sameBody compares sizes,
    // leaving out an unused item would fail.
    const Json noneSpent = {{"ITEM_KASHIWA", 0}, {"ITEM_ISOBE", 0}, {"ITEM_ICE", 0}, {"ITEM_TSUKIMI", 0}, {"ITEM_KINAKO", 0}};
    // Filled by the shop_item_menu check and read when shop_item_buy runs later.
    Json menuAnswer;
    int menuUpdates = 0, finishes = 0;
    std::int32_t tokenSeenOnFinish = -1;
    user.addEventListener(UserData::PAYMENT_MENU_UPDATE, [&](platform::Event& e) {
        ++menuUpdates;
        EXPECT_TRUE(e.dataAs<Json>() && e.dataAs<Json>()->contains("menu"));
    });
    // The listener notes the token balance at the moment of the event. The payment_finish check
    // compares it with the balance afterwards, which proves that the answer had been applied
    // before listeners were told.
    user.addEventListener(UserData::PAYMENT_FINISHED, [&](platform::Event& e) {
        ++finishes;
        tokenSeenOnFinish = user.token();
        EXPECT_TRUE(e.dataAs<Json>() != nullptr);
    });

    const std::vector<Case> cases = {
        {"player_load", [&] { return user.player_load(); }, [](auto&) { return Json::object(); },
         [&](const Json&) {
             EXPECT_EQ(user.stamina(), 3);
             EXPECT_EQ(user.maxStamina(), 5);
             EXPECT_EQ(user.token(), 50);
             EXPECT_EQ(user.freeToken(), 10);
             EXPECT_EQ(user.items().at("skate"), 1);
             EXPECT_EQ(user.userName(), "Usagi");
             EXPECT_TRUE(user.hasUnreadMail());
             EXPECT_EQ(user.staminaShopPrice(), 10);
             EXPECT_EQ(user.syncedUnixtime(), 1000);
             // The load sets many values but reports them with a single change event.
             EXPECT_EQ(changes, 1);
         }},
        {"stage_start", [&] { return user.stage_start("s1"); },
         [&](auto&) { return Json{{"player", {{"node_id", "s1"}, {"play_id", user.playId()}}}}; },
         [&](const Json&) {
             // The start made a new play id. The body is compared after the call, so it expects
             // this new id and not the earlier one.
             EXPECT_EQ(user.playId().size(), 64u);
             EXPECT_EQ(user.stamina(), 2);
         }},
        {"stage_again", [&] { return user.stage_again("s1", 42, 1, {{"skim", 1}, {"cloud", 0}}, log); },
         [&](const std::string& before) {
             // The names differ between state and wire: one skim counts as ITEM_KASHIWA, and cloud
             // with 0 leaves its member at 0.
             Json spent = noneSpent;
             spent["ITEM_KASHIWA"] = 1;
             return Json{{"player",
                          {{"node_id", "s1"}, {"play_id", before}, {"new_play_id", *user.nextPlayId()},
                           {"clear_time", 42}, {"num_miss", 1}}},
                         {"spend_items", spent},
                         {"log", log1}};
         },
         [&](const Json&) {
             // The retry costs one stamina, 2 to 1, and the single skim is used up.
             EXPECT_EQ(user.stamina(), 1);
             EXPECT_EQ(user.items().at("skim"), 0);
             // Copied first, because shiftPlayId makes the next id the current one and leaves no
             // next id.
             const std::string next = *user.nextPlayId();
             EXPECT_NE(user.playId(), next);
             user.shiftPlayId();
             EXPECT_EQ(user.playId(), next);
             EXPECT_FALSE(user.nextPlayId());
         }},
        {"stage_finish", [&] { return user.stage_finish("s1", 30, 0, {{"balloon", 0}}, log); },
         [&](const std::string& before) {
             // The id before this call is the one that the preceding case shifted in, so finishing
             // reports the retried play.
             return Json{{"player", {{"node_id", "s1"}, {"play_id", before}, {"clear_time", 30}, {"num_miss", 0}}},
                         {"spend_items", noneSpent},
                         {"log", log1}};
         },
         [&](const Json& answer) {
             auto r = user.getRecordAs<GameNodeRecordData>("s1");
             ASSERT_TRUE(r);
             // A time of 30 without misses earns all three flags, and the three stars below match
             // them.
             EXPECT_TRUE(r->clear && r->noMiss && r->targetTime);
             EXPECT_EQ(r->time, 30);
             EXPECT_EQ(user.numStars(), 3);
             EXPECT_EQ(answer["message"], "クリア!");
         }},
        {"player_progress", [&] { return user.player_progress(); }, [](auto&) { return Json::object(); },
         [&](const Json&) { EXPECT_TRUE(user.records().recordExists("s1")); }},
        {"stage_cancel", [&] { return user.stage_cancel("s2"); },
         [&](const std::string& before) { return Json{{"player", {{"node_id", "s2"}, {"play_id", before}}}}; },
         [&](const Json&) { EXPECT_EQ(user.stamina(), 2); }},
        {"stage_abort", [&] { return user.stage_abort("s2", {{"balloon", 1}}, log); },
         [&](const std::string& before) {
             // One balloon is sent as ITEM_ISOBE.
             Json spent = noneSpent;
             spent["ITEM_ISOBE"] = 1;
             return Json{{"player", {{"node_id", "s2"}, {"play_id", before}}}, {"spend_items", spent}, {"log", log1}};
         },
         [&](const Json&) { EXPECT_EQ(user.items().at("balloon"), 0); }},
        {"stage_play_continue", [&] { return user.stage_play_continue("s2", 5, log); },
         [&](const std::string& before) {
             // The remaining amount is worked out from paid and free rubies together: 50 + 10 - 5
             // = 55.
             return Json{{"player", {{"node_id", "s2"}, {"play_id", before}, {"use_vmoney", 5}, {"after_vmoney", 55}}},
                         {"log", log1}};
         },
         [&](const Json&) { EXPECT_EQ(user.totalToken(), 55); }},
        {"stage_unlock", [&] { return user.stage_unlock("l1"); },
         [](auto&) { return Json{{"player", {{"node_id", "l1"}}}}; },
         [&](const Json&) { EXPECT_TRUE(user.getRecordAs<LockNodeRecordData>("l1")->unlock); }},
        {"stage_gift", [&] { return user.stage_gift("g1"); }, [](auto&) { return Json{{"player", {{"node_id", "g1"}}}}; },
         [&](const Json&) {
             EXPECT_TRUE(user.getRecordAs<GiftNodeRecordData>("g1")->receive);
             // The retry had brought skim down to 0, so the 1 comes from this gift.
             EXPECT_EQ(user.items().at("skim"), 1);
         }},
        {"stage_event", [&] { return user.stage_event("e1"); }, [](auto&) { return Json{{"player", {{"node_id", "e1"}}}}; },
         [&](const Json&) { EXPECT_TRUE(user.getRecordAs<EventNodeRecordData>("e1")->event); }},
        {"shop_stamina_buy", [&] { return user.shop_stamina_buy(); },
         [](auto&) { return Json{{"player", {{"use_vmoney", 10}, {"after_vmoney", 45}}}}; },
         [&](const Json&) {
             // The purchase fills stamina up to its maximum of 5 and costs 10: 55 - 10 = 45.
             EXPECT_EQ(user.stamina(), 5);
             EXPECT_EQ(user.totalToken(), 45);
         }},
        {"shop_item_menu", [&] { return user.shop_item_menu(); }, [&](auto&) { return Json{{"spend_items", noneSpent}}; },
         [&](const Json& answer) {
             menuAnswer = answer;
             EXPECT_EQ(Commodity::fromMenuAnswer(answer).size(), 2u);
         }},
        {"shop_item_buy", [&] { return user.shop_item_buy(Commodity::fromMenuAnswer(menuAnswer).at(1)); },
         [](auto&) { return Json{{"player", {{"commodity_id", "skim_1"}, {"use_vmoney", 5}, {"after_vmoney", 40}}}}; },
         [&](const Json&) {
             // One skim from the gift and one bought make 2, and the price of 5 leaves 45 - 5 =
             // 40.
             EXPECT_EQ(user.items().at("skim"), 2);
             EXPECT_EQ(user.totalToken(), 40);
         }},
        {"payment_menu", [&] { return user.payment_menu(); }, [](auto&) { return Json::object(); },
         [&](const Json&) { EXPECT_EQ(menuUpdates, 1); }},
        {"payment_menu with a birthday", [&] { return user.payment_menu(std::string("2001-02-03")); },
         [](auto&) { return Json{{"birthday", "2001-02-03"}}; },
         [&](const Json& answer) {
             // This endpoint reports success as 200 where others use 0, and the menu event has to
             // fire for it.
             EXPECT_EQ(answer["result_code"], 200);
             EXPECT_EQ(menuUpdates, 2);
         }},
        {"payment_start", [&] { return user.payment_start("ruby_100"); },
         [](auto&) { return Json{{"payment", {{"product_key", "ruby_100"}}}}; }, [](const Json&) {}},
        {"payment_finish", [&] { return user.payment_finish("ruby_100", "{\"orderId\":\"GPA.1 2\"}", "sig+/="); },
         [](auto&) {
             // Receipt data and signature are percent-encoded before they go into the JSON: the
             // space becomes %20, the plus %2B, the slash %2F and the equals sign %3D.
             return Json{{"payment",
                          {{"product_key", "ruby_100"},
                           {"payment_key", "%7B%22orderId%22%3A%22GPA.1%202%22%7D"},
                           {"original_reciept", "sig%2B%2F%3D"}}}};
         },
         [&](const Json&) {
             EXPECT_EQ(finishes, 1);
             EXPECT_EQ(tokenSeenOnFinish, user.token()) << "the event comes after the sync";
             // The paid product adds 100 to the 40 left after the shop.
             EXPECT_EQ(user.totalToken(), 140);
         }},
        {"friends_get_list", [&] { return user.friends_get_list(-1); },
         [](auto&) { return Json{{"page", -1}, {"amount", 5}}; },
         [](const Json& answer) {
             // The answer carries the number of friends as a plain value and the list itself as
             // packed JSON text; both have to say 3.
             EXPECT_EQ(answer["friends"], 3);
             EXPECT_EQ(Json::parse(decompress(answer["data"].get<std::string>())).size(), 3u);
         }},
        {"friends_bye", [&] { return user.friends_bye({"2001", "2002"}); },
         [](auto&) { return Json{{"data", "packed:2001,2002"}}; },
         [&](const Json&) { EXPECT_EQ(player.player().friends, (std::vector<std::string>{"2003"})); }},
        {"friends_add_friend", [&] { return user.friends_add_friend("987654321"); },
         [](auto&) { return Json{{"friend_temp_id", "987654321"}}; }, [](const Json&) {}},
        {"friends_publish_id", [&] { return user.friends_publish_id(); }, [](auto&) { return Json::object(); },
         [](const Json& answer) { EXPECT_EQ(answer["ttl"], 10800); }},
        {"friends_register", [&] {
             return user.friends_register({"3001", "3002"}, std::string("Usa"), std::string("tw-1"), std::string("usa"),
                                          std::string("https://img.test/u.png"));
         },
         [](auto&) {
             // The follower ids are joined with commas and packed into data, beside the profile.
             return Json{{"profile",
                          {{"name", "Usa"}, {"twitter_id", "tw-1"}, {"screen_name", "usa"},
                           {"profile_image_url", "https://img.test/u.png"}}},
                         {"data", "packed:3001,3002"}};
         },
         [&](const Json&) {
             EXPECT_EQ(user.twitterID(), "tw-1");
             EXPECT_EQ(user.profileImageURL(), "https://img.test/u.png");
         }},
        {"friends_register without followers",
         [&] { return user.friends_register({}, std::string("Usa"), std::string("tw-1"), std::nullopt, std::nullopt); },
         [](auto&) {
             // With no followers the data member is left out altogether, while absent profile
             // texts are still sent as null.
             return Json{{"profile",
                          {{"name", "Usa"}, {"twitter_id", "tw-1"}, {"screen_name", nullptr}, {"profile_image_url", nullptr}}}};
         },
         [&](const Json&) { EXPECT_FALSE(user.screenName()); }},
        {"friends_update_profile", [&] { return user.friends_update_profile("Mochi"); },
         [](auto&) { return Json{{"name", "Mochi"}}; }, [&](const Json&) { EXPECT_EQ(user.userName(), "Mochi"); }},
        {"friends_association", [&] { return user.friends_association("AREA1"); },
         [](auto&) { return Json{{"area_id", "AREA1"}}; },
         [](const Json& answer) { EXPECT_EQ(answer["friends"][0]["node_id"], "AREA1-1"); }},
        {"friends_dissolve", [&] { return user.friends_dissolve(); }, [](auto&) { return Json::object(); },
         [&](const Json&) {
             // Dissolving removes the link to the outside account but keeps the name chosen in the
             // game.
             EXPECT_FALSE(user.twitterID());
             EXPECT_EQ(user.userName(), "Mochi");
         }},
        {"mail_inbox", [&] { return user.mail_inbox(); }, [](auto&) { return Json::object(); },
         [](const Json& answer) {
             // The welcome mail of a new player.
             ASSERT_EQ(answer["mail_list"].size(), 1u);
             // begin().value() takes the first mail without needing to know its key in the list.
             EXPECT_EQ(answer["mail_list"].begin().value()["mail_id"], "1");
             EXPECT_EQ(answer["mail_list"].begin().value()["status"], "UNREAD");
         }},
        {"mail_receive", [&] { return user.mail_receive("1"); }, [](auto&) { return Json{{"mail_id", "1"}}; },
         [&](const Json&) {
             EXPECT_FALSE(user.hasUnreadMail());
             EXPECT_EQ(user.freeToken(), 5);
         }},
        {"sns_posted_notify", [&] { return user.sns_posted_notify(); }, [](auto&) { return Json{{"type", 1}}; },
         [](const Json&) {}},
        {"tool_json_record", [&] { return user.tool_json_record(""); }, [](auto&) { return Json{{"save_data", ""}}; },
         [](const Json& answer) { EXPECT_EQ(answer["relation_code"], "AB12CD34"); }},
        {"tool_generate", [&] { return user.tool_generate(); }, [](auto&) { return Json{{"service", 1}}; },
         [](const Json& answer) { EXPECT_EQ(answer["oauth_token"], "request-token"); }},
        {"tool_candidates", [&] { return user.tool_candidates(0, "auth-code"); },
         [](auto&) { return Json{{"service", 0}, {"oauth_code", "auth-code"}}; }, [](const Json&) {}},
        {"tool_candidates with a request token", [&] { return user.tool_candidates(1, "v", std::string("req")); },
         [](auto&) { return Json{{"service", 1}, {"oauth_code", "v"}, {"request_token", "req"}}; }, [](const Json&) {}},
        {"tool_takeover_start", [&] { return user.tool_takeover_start(3, "AB12CD34"); },
         [](auto&) { return Json{{"service", 3}, {"to", "AB12CD34"}}; },
         [](const Json& answer) { EXPECT_EQ(answer["transaction_id"], "tx-1"); }},
        {"tool_register", [&] { return user.tool_register(0, "g-player"); },
         [](auto&) { return Json{{"service", 0}, {"individual", "g-player"}}; }, [](const Json&) {}},
        {"tool_self_certificate", [&] { return user.tool_self_certificate(Json::array({"a", "b"})); },
         [](auto&) { return Json{{"service", 2}, {"myself", {"a", "b"}}}; }, [](const Json&) {}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved before the call, since a start replaces the play id and the expected bodies of
        // other calls need the earlier one.
        const std::string before = user.playId();
        const std::size_t sent = server.requestCount();
        Json answer = settle(c.call());
        // A call must send exactly one request. Otherwise the test stops here, because lastBody
        // would describe some other call.
        ASSERT_EQ(server.requestCount(), sent + 1);
        const Json code = answer["result_code"];
        // Both codes mean success, depending on the endpoint.
        EXPECT_TRUE(code == 0 || code == 200) << answer.dump();
        std::string why;
        // The body has to be compared before check runs: the stage_again check shifts the play
        // ids, after which the next id that its expected body reads is gone.
        EXPECT_TRUE(sameBody(c.body(before), lastBody(), why)) << why;
        c.check(answer);
    }
}

TEST_F(UserDataEndpoints, RubyAmountsLeftAfterPaying) {
    // Changes only the server's player. The load below brings the balance of 3 and the price of 10
    // to the user object.
    player.update([](auto& p) {
        p.vmoney = 3;
        p.fvmoney = 0;
        p.staminaPrice = 10;
    });
    settle(user.player_load());
    settle(user.stage_play_continue("s1", 5, log));
    // 3 - 5 would be -2, but the continue sends 0 as the remaining amount while still naming the
    // full price of 5.
    EXPECT_EQ(lastBody()["player"]["after_vmoney"], 0);
    EXPECT_EQ(lastBody()["player"]["use_vmoney"], 5);
    settle(user.shop_stamina_buy());
    // The stamina purchase stops at 0 in the same way, with a price of 10.
    EXPECT_EQ(lastBody()["player"]["after_vmoney"], 0);
    settle(user.shop_item_buy(Commodity("skim_1", "Skim", 1, "ICON", 5, {}, "LESS")));
    // The item purchase sends the plain difference, 3 - 5 = -2. It also shows that the balance is
    // still 3, so the two calls before it took nothing.
    EXPECT_EQ(lastBody()["player"]["after_vmoney"], -2);
}

TEST_F(UserDataEndpoints, SaveDataLongerThan128CharactersIsRefusedWithoutARequest) {
    // The length check throws from the call itself instead of rejecting the returned answer, so a
    // plain try block is what catches it.
    try {
        (void)user.tool_json_record(std::string(129, 'x'));
        FAIL() << "a 129-character text was accepted";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(), "セーブデータの長さは 128文字までです");
    }
    EXPECT_EQ(server.requestCount(), 0u);
    // 128 characters pass, however many bytes they take.
    settle(user.tool_json_record(spaces(128, "あ")));
    // Each of these characters takes three bytes in UTF-8, so 384 bytes pass where 129 one-byte
    // characters were refused. The limit counts characters.
    EXPECT_EQ(lastBody()["save_data"].get<std::string>().size(), 128u * 3);
}

TEST_F(UserDataEndpoints, PaymentEventsFollowTheResultCode) {
    int updates = 0, finishes = 0;
    user.addEventListener(UserData::PAYMENT_MENU_UPDATE, [&](platform::Event&) { ++updates; });
    user.addEventListener(UserData::PAYMENT_FINISHED, [&](platform::Event& e) {
        ++finishes;
        EXPECT_EQ((*e.dataAs<Json>())["result_code"], 752);
    });
    // Prepared answers with non-zero codes. The menu event must stay away for code 100, whereas
    // the finish event is sent even for 752, and its listener has to read the code from the
    // event's data.
    server.game().answer("api/payment_android/menu", {{"result_code", 100}, {"result_message", "discrepancy"}});
    server.game().answer("api/payment_android/finish", {{"result_code", 752}, {"result_message", "bad receipt"}, {"vmoney", 1}});
    Json menu = settle(user.payment_menu());
    EXPECT_EQ(menu["result_code"], 100);
    EXPECT_EQ(updates, 0);
    settle(user.payment_finish("ruby_100", "data", "sig"));
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(user.token(), 1) << "an answer with a non-zero code is synced too";
}

TEST_F(UserDataEndpoints, PlayIdsOfFailedStartsAndRetries) {
    // Without stamina the server refuses starts and retries with code 50. That is still an answer,
    // so settle returns it normally.
    player.update([](auto& p) { p.stamina = 0; });
    Json start = settle(user.stage_start("s1"));
    EXPECT_EQ(start["result_code"], 50);
    // A refused start has already made its play id and keeps it.
    const std::string first = user.playId();
    EXPECT_EQ(first.size(), 64u);

    const std::string played = user.playId();
    Json again = settle(user.stage_again("s1", 10, 0, {}, log));
    EXPECT_EQ(again["result_code"], 50);
    EXPECT_EQ(user.playId(), played) << "a failed retry leaves the play id";
    // Copied before the second retry, which replaces the next id while the current play id stays
    // the same.
    const std::string next1 = *user.nextPlayId();
    settle(user.stage_again("s1", 10, 0, {}, log));
    EXPECT_NE(*user.nextPlayId(), next1) << "each attempt makes another next id";
    EXPECT_EQ(lastBody()["player"]["play_id"], played);
}

TEST_F(UserDataEndpoints, AStartWhoseAnswerNeverCameIsRepeatedWithItsPlayId) {
    // Starts a stage while the server drops the connection, expects the call to be rejected, and
    // returns the play id that had reached the server by then. The client cannot know whether such
    // a start counted.
    auto lost = [&](const std::string& node) {
        server.breakNext(Fault::Close);
        auto p = user.stage_start(node);
        EXPECT_TRUE(loop.runUntil([&] { return !p.isPending(); }));
        EXPECT_TRUE(p.isRejected());
        return lastBody()["player"]["play_id"].get<std::string>();
    };
    // An id is used again only if the last start got no answer and the new one is for the same
    // stage. The steps below change one of these conditions at a time.
    const std::string first = lost("s1");
    EXPECT_EQ(lost("s1"), first) << "each repeat of an unanswered start carries its id";
    // The third attempt is answered and still carries the first id, so the server can see all
    // three as one play.
    EXPECT_EQ(settle(user.stage_start("s1"))["result_code"], 0);
    EXPECT_EQ(lastBody()["player"]["play_id"], first);
    EXPECT_EQ(user.playId(), first);
    settle(user.stage_start("s1"));
    EXPECT_NE(user.playId(), first) << "a start after an answered one is a new play";

    // Leaves another unanswered start behind, this time followed by a start of s2.
    const std::string other = lost("s1");
    settle(user.stage_start("s2"));
    EXPECT_NE(user.playId(), other) << "a start of another stage is a new play";
    // From here on starts are refused with 50. Both refused starts of s2 must get an id of their
    // own, since each was answered.
    player.update([](auto& p) { p.stamina = 0; });
    const std::string refusedId = user.playId();
    EXPECT_EQ(settle(user.stage_start("s2"))["result_code"], 50);
    EXPECT_NE(user.playId(), refusedId);
    const std::string refused = user.playId();
    settle(user.stage_start("s2"));
    EXPECT_NE(user.playId(), refused) << "a refusal is an answer: the next start is new";
}

TEST_F(UserDataEndpoints, ChannelAndSyncFailuresReject) {
    settle(user.player_load());
    const int tokenBefore = user.token();
    // The amount of 999 is a marker: if the answer were applied despite its wrong hash, the token
    // balance would show it.
    server.game().answer("api/shop_stamina/buy", {{"result_code", 0}, {"vmoney", 999}});
    server.breakNext(Fault::WrongHash);
    auto p = user.shop_stamina_buy();
    ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); }));
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().message(), "hash");
    EXPECT_EQ(user.token(), tokenBefore) << "a rejected answer is not synced";

    // Valid rubies travel with a progress entry of a kind that has no record. The balance must not
    // turn to 7, so one bad entry keeps the whole answer from being applied.
    server.game().answer("api/player/progress",
                         {{"result_code", 0}, {"vmoney", 7}, {"progress", {{{"node_id", "s1"}, {"node_kind", "PREV"}}}}});
    auto q = user.player_progress();
    ASSERT_TRUE(loop.runUntil([&] { return !q.isPending(); }));
    ASSERT_TRUE(q.isRejected());
    EXPECT_EQ(q.error().message(), "Unexpected nodeKind : PREV");
    EXPECT_EQ(user.token(), tokenBefore);
}

TEST_F(UserDataEndpoints, AnAnswerAfterThePlayerStateIsGoneIsDropped) {
    // A separate object is used because it has to be destroyed while its call is still open.
    auto gone = std::make_unique<UserData>();
    gone->setUuid(DEVICE);
    gone->setUserID(USER);
    auto p = gone->player_load();
    // The loop has not run since the call, so the answer can only arrive after the object is gone.
    // The call must still settle, as a rejection, without touching the destroyed state.
    gone.reset();
    ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); }));
    EXPECT_TRUE(p.isRejected());
}

TEST_F(UserDataEndpoints, CommitTransactionIsUnsignedWithAFreshUuidAndClientTime) {
    std::vector<std::string> uuids;
    // Two equal commits are sent so that their uuids can be compared: each call has to make a new
    // one, different from the stored device id.
    for (int i = 0; i < 2; ++i) {
        Json answer = settle(user.game_commit_transaction("tx-42"));
        EXPECT_EQ(answer["result_code"], 0);
        auto r = server.requests().back();
        // This call is sent as a form without the usual signature, hence the direct look at the
        // request in place of lastBody.
        EXPECT_FALSE(r.isSigned);
        EXPECT_TRUE(r.problems.empty()) << (r.problems.empty() ? "" : r.problems.front());
        EXPECT_EQ(r.form.at("user_id"), USER);
        EXPECT_EQ(r.form.at("transaction_id"), "tx-42");
        EXPECT_TRUE(platform::Uuid::isWellFormed(r.form.at("uuid")));
        EXPECT_NE(r.form.at("uuid"), DEVICE);
        uuids.push_back(r.form.at("uuid"));
    }
    EXPECT_NE(uuids[0], uuids[1]);
    // Nothing in this test loads the player, so the server time is still NaN unless a commit
    // answer had set it.
    EXPECT_TRUE(std::isnan(user.serverTime())) << "the commit's answer is not synced";

    // The hash binds the stored device id: with another one stored, the server refuses it.
    user.setUuid(std::string("11111111-2222-4333-8444-555555555555"));
    // The refusal comes as a normal answer with code 9003, and the server's list of problems says
    // that the hash was the reason.
    Json refused = settle(user.game_commit_transaction("tx-42"));
    EXPECT_EQ(refused["result_code"], 9003);
    EXPECT_NE(server.requests().back().problems.front().find("client-time hash"), std::string::npos);
}
