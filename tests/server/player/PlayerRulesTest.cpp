// The player endpoint rules on a player value: healing by the clock, what each refusal leaves
// unchanged, the ruby checks, the purchase settle, presents and gates from the stage tree, the
// stage calls around a play, and a retry that comes again after its answer was lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>

#include "friend/FriendRow.h"
#include "server/player/PlayerRules.h"
#include "stage/Parser.h"
#include "support/stagetree/StageTreeGenerator.h"
#include "utils/compress.h"

using rabbitserver::Player;
using rabbitserver::PlayerRules;
using Json = nlohmann::json;

namespace {

// Each call in these tests is made at this one instant unless it names another, so no stamina
// heals between two calls and the exact counts hold.
constexpr double T0 = 1'700'000'000;

// The test framework builds a new fixture for each test, so no test sees another's player.
// `answer` keeps the last reply only: a test that compares two replies has to copy the first
// before it calls again.
class PlayerRulesTest : public ::testing::Test {
protected:
    PlayerRulesTest() {
        // The numbers the tests count with: s1 has a target time of 30 and a continue costs 4
        // rubies, g1 gives two ITEM_ICE, g2 gives 7 rubies, and l1 opens with 3 stars.
        const Json tree = testsupport::StageTreeGenerator::build(
            "AREA1: s1:game(30,4) > g1:gift(ITEM_ICE*2) > g2:gift(RUBY*7) > l1:lock(3) > s2\n"
            "AREA1: s2 > e1:event");
        // The tests also rely on the stock of a new player under the default economy: 5 stamina,
        // 30 free rubies, 3 ITEM_ICE and 3 ITEM_KASHIWA. A change to those defaults changes the
        // numbers expected below.
        rules = std::make_unique<PlayerRules>(PlayerRules::Economy{}, rabbit::Parser::parse(tree["tree"], tree["area"]));
        player = rules->newPlayer("1000001", "uuid", T0);
    }

    // The answer's code; the player changes only when it is 0 (or 200).
    int call(const std::string& path, const Json& body, double at = T0) {
        // The request is put together by hand from path and body, so the rules are tested without
        // the transport that would carry them.
        rabbitserver::GameProtocol::Received r;
        r.path = path;
        r.json = body;
        try {
            answer = rules->answer(path, r, player, at);
        } catch (const rabbitserver::RequestError& e) {
            // A thrown refusal is put in the same form as a normal answer, so a case needs only
            // one code to compare. An exception of another type is not caught and fails the test.
            answer = {{"result_code", e.code()}, {"result_message", e.what()}};
        }
        // An answer without a numeric result_code makes get<int>() throw, so a reply that lacks
        // its code cannot pass for a success.
        return answer["result_code"].get<int>();
    }
    // A successful start also takes one stamina point, which the tests that begin with it count
    // in: 5 becomes 4.
    int start(const std::string& node, const std::string& play) {
        return call("api/stage/start", {{"player", {{"node_id", node}, {"play_id", play}}}});
    }

    std::unique_ptr<PlayerRules> rules;
    Player player;
    Json answer;
};

// Arrays nested `depth` deep around a number.
Json nested(int depth) {
    Json v = 1;
    // Each pass wraps the value once more, so nested(2) is [[1]]. Json::array says outright that a
    // one-element array is meant, where plain braces could be read as a copy of the value.
    for (int i = 0; i < depth; ++i) v = Json::array({std::move(v)});
    return v;
}

// One call of a case table: what the player is made first, the call, and its answer's code.
struct Call {
    const char* name;
    // Null leaves the player as it is. The loops test for that first, because calling an empty
    // std::function throws.
    std::function<void(Player&)> setUp;
    std::string path;
    Json body;
    int code;
};

}  // namespace

TEST_F(PlayerRulesTest, StaminaHealsOnePointPerIntervalUpToTheCapAndKeepsTheRest) {
    // Read from the economy so that the test holds for another interval, as long as it is longer
    // than the 50 seconds used below.
    const int interval = rules->economy().recoveryTime;
    player.stamina = 2;
    player.healTime = T0;
    // Two intervals and 50 seconds give two points, 2 to 4, and the heal time moves by the two
    // whole intervals only. Moving it to the present moment would lose the 50 seconds at each
    // call.
    rules->heal(player, T0 + 2 * interval + 50);
    EXPECT_EQ(player.stamina, 4);
    EXPECT_EQ(player.healTime, T0 + 2 * interval) << "the part of an interval waited carries over";
    // Some 98 intervals have passed since the heal time, but only one point fits under the cap of
    // 5.
    rules->heal(player, T0 + 100 * interval);
    EXPECT_EQ(player.stamina, 5);
    // With the gauge full the heal time follows the clock. Otherwise the time spent full would be
    // paid out at once as soon as a point was used.
    rules->heal(player, T0 + 101 * interval);
    EXPECT_EQ(player.healTime, T0 + 101 * interval) << "a full gauge restarts the interval";
}

TEST_F(PlayerRulesTest, RefusalsLeaveThePlayerAsItWas) {
    // The cases that retry, abort, finish or continue name this play, so they are refused for the
    // reason in their title and not for want of an open play.
    ASSERT_EQ(start("s1", "p1"), 0);
    using Case = Call;
    // Takes the body by value, so a case can change one key while the shared `cont` stays as it is
    // for the others.
    auto with = [](Json j, const char* key, Json value) {
        j[key] = std::move(value);
        return j;
    };
    const Json play = {{"node_id", "s1"}, {"play_id", "p1"}};
    Json again = play;
    again.update({{"new_play_id", "p2"}, {"clear_time", 10}, {"num_miss", 0}});
    // The price of 4 from the 30 free rubies leaves 26. The client sends both numbers, and the
    // cases below break one of them at a time: a price of 1, or 25 left.
    Json cont = play;
    cont.update({{"use_vmoney", 4}, {"after_vmoney", 26}});
    // Each case is one step past a limit: 4 ITEM_ICE spent from a stock of 3, 98 in the box and
    // two more from g1, 3 rubies for a price of 4, no star for a gate of three.
    const std::vector<Case> cases = {
        {"again without stamina", [](Player& p) { p.stamina = 0; }, "api/stage/again", {{"player", again}}, 50},
        {"spent items not whole", nullptr, "api/stage/abort",
         {{"player", play}, {"spend_items", {{"ITEM_ICE", "two"}}}}, 710},
        {"spent items negative", nullptr, "api/stage/abort", {{"player", play}, {"spend_items", {{"ITEM_ICE", -1}}}}, 710},
        {"spent items beyond the stock", nullptr, "api/stage/finish",
         {{"player", again}, {"spend_items", {{"ITEM_ICE", 4}}}}, 711},
        {"a continue at another price", nullptr, "api/stage/play_continue",
         {{"player", with(cont, "use_vmoney", 1)}}, 100},
        {"a continue the wallet cannot pay", [](Player& p) { p.fvmoney = 3; }, "api/stage/play_continue",
         {{"player", cont}}, 101},
        {"a continue counted otherwise", nullptr, "api/stage/play_continue",
         {{"player", with(cont, "after_vmoney", 25)}}, 100},
        {"a gate with too few stars", nullptr, "api/stage/unlock", {{"player", {{"node_id", "l1"}}}}, 60},
        {"a gate that is no gate", nullptr, "api/stage/unlock", {{"player", {{"node_id", "s2"}}}}, 9003},
        {"a full present box", [](Player& p) { p.items["ITEM_ICE"] = 98; }, "api/stage/gift",
         {{"player", {{"node_id", "g1"}}}}, 300},
        {"a refill of a full gauge", [](Player& p) { p.stamina = 5; }, "api/shop_stamina/buy",
         {{"player", {{"use_vmoney", 10}, {"after_vmoney", 20}}}}, 51},
        {"a continue that does not count the rubies left", nullptr, "api/stage/play_continue",
         {{"player", {{"node_id", "s1"}, {"play_id", "p1"}, {"use_vmoney", 4}}}}, 9003},
        {"a refill that does not count the rubies left", [](Player& p) { p.stamina = 1; }, "api/shop_stamina/buy",
         {{"player", {{"use_vmoney", 10}}}}, 9003},
        {"an item that does not count the rubies left", nullptr, "api/shop_item/buy",
         {{"player", {{"commodity_id", "skim_1"}, {"use_vmoney", 5}}}}, 9003},
        {"goods that do not exist", nullptr, "api/shop_item/buy",
         {{"player", {{"commodity_id", "gold_1"}, {"use_vmoney", 5}, {"after_vmoney", 25}}}}, 700},
        {"a log entry that nests", nullptr, "api/stage/abort",
         {{"player", play}, {"log", Json::array({{{"x", {{"y", 1}}}}})}}, 9003},
        {"a request nested beyond the bound", nullptr, "api/stage/abort", {{"player", play}, {"deep", nested(40)}}, 9003},
        {"a profile that nests", nullptr, "api/friends/register", {{"profile", {{"name", {{"first", "a"}}}}}}, 9003},
        {"friends' data that is not packed", nullptr, "api/friends/register",
         {{"profile", {{"name", "a"}}}, {"data", "not packed!"}}, 9003},
        {"friends' data packing no ids", nullptr, "api/friends/register",
         {{"profile", {{"name", "a"}}}, {"data", rabbit::compress("12 34,\xff")}}, 9003},
        {"a farewell to data that is not packed", [](Player& p) { p.friends = {"12"}; }, "api/friends/bye",
         {{"data", "%%%"}}, 9003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The set-up runs before the snapshot, so what it changes is not taken for an effect of
        // the refused call.
        if (c.setUp) c.setUp(player);
        const Json before = {player.stamina, player.vmoney, player.fvmoney, player.items, player.progress,
                             player.plays.size(), player.plays.back().state, player.plays.back().log,
                             player.profile, player.friends};
        EXPECT_EQ(call(c.path, c.body), c.code) << answer.dump();
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        EXPECT_EQ(before, (Json{player.stamina, player.vmoney, player.fvmoney, player.items, player.progress,
                                player.plays.size(), player.plays.back().state, player.plays.back().log,
                                player.profile, player.friends}));
        // Puts back what the set-ups change and later cases count on: 4 stamina is the 5 of a new
        // player less the start above. The friends are not put back, so a case added after the
        // last one starts with that list.
        player.stamina = 4, player.fvmoney = 30, player.items["ITEM_ICE"] = 3;
    }
}

TEST_F(PlayerRulesTest, PresentsComeOnceAndTheGateOpensWithEnoughStars) {
    EXPECT_EQ(call("api/stage/gift", {{"player", {{"node_id", "g1"}}}}), 0);
    EXPECT_EQ(player.items["ITEM_ICE"], 5);
    // The second call is answered with 0 as well, not with a refusal; only the stock tells that
    // nothing more was given. It stays at 5, the 3 of a new player and the present's 2.
    EXPECT_EQ(call("api/stage/gift", {{"player", {{"node_id", "g1"}}}}), 0);
    EXPECT_EQ(player.items["ITEM_ICE"], 5) << "a present taken twice counts once";
    EXPECT_EQ(call("api/stage/gift", {{"player", {{"node_id", "g2"}}}}), 0);
    EXPECT_EQ(player.fvmoney, 37);

    ASSERT_EQ(start("s1", "p1"), 0);
    // A clear in 29 against a target of 30 and without a miss earns all three stars, just what the
    // gate l1 asks for.
    ASSERT_EQ(call("api/stage/finish", {{"player", {{"node_id", "s1"}, {"play_id", "p1"}, {"clear_time", 29}, {"num_miss", 0}}}}),
              0);
    EXPECT_EQ(player.numStars, 3);
    EXPECT_EQ(call("api/stage/unlock", {{"player", {{"node_id", "l1"}}}}), 0);
    // A slower clear with misses keeps the best values.
    ASSERT_EQ(start("s1", "p2"), 0);
    // On its own this clear would earn only the star for clearing, as 50 is over the target and
    // there are 2 misses. Time and misses keep their best values, so the stars do not drop.
    ASSERT_EQ(call("api/stage/finish", {{"player", {{"node_id", "s1"}, {"play_id", "p2"}, {"clear_time", 50}, {"num_miss", 2}}}}),
              0);
    EXPECT_EQ(answer["progress"][0]["clear_time"], 29);
    EXPECT_EQ(answer["progress"][0]["num_miss"], 0);
    EXPECT_EQ(player.numStars, 3);
}

// A new player may start further along the map: the stages the economy names are cleared within
// their target time and without a miss, their stars count for the gates, and a later clear keeps
// the better values.
TEST_F(PlayerRulesTest, ANewPlayerStartsWithTheStagesTheEconomyNamesClearedWithEveryStar) {
    PlayerRules::Economy economy;
    economy.startCleared = {"s1"};
    // The new rules are built from the old ones' tree before the assignment destroys the old
    // object. The player has to be made again afterwards, because the stages cleared at the start
    // are given by newPlayer.
    rules = std::make_unique<PlayerRules>(economy, rules->tree());
    player = rules->newPlayer("1000002", "uuid", T0);
    EXPECT_EQ(player.numStars, 3);
    ASSERT_EQ(call("api/player/progress", Json::object()), 0);
    ASSERT_EQ(answer["progress"].size(), 1u) << answer.dump();
    const Json& cleared = answer["progress"][0];
    EXPECT_EQ(cleared["node_id"], "s1");
    // The given time equals the target and still earns the target star, so the limit is inclusive.
    EXPECT_EQ(cleared["clear_time"], 30) << "the stage's target time";
    EXPECT_EQ(cleared["num_miss"], 0);
    for (const char* star : {"achievement_clear", "achievement_no_miss", "achievement_target_time"}) EXPECT_EQ(cleared[star], 1) << star;
    EXPECT_EQ(call("api/stage/unlock", {{"player", {{"node_id", "l1"}}}}), 0) << "the gate of three stars opens";
    ASSERT_EQ(start("s1", "p1"), 0);
    // Worse on both counts, 40 against 30 and one miss against none, so a row that took the latest
    // clear would show it.
    ASSERT_EQ(call("api/stage/finish", {{"player", {{"node_id", "s1"}, {"play_id", "p1"}, {"clear_time", 40}, {"num_miss", 1}}}}), 0);
    EXPECT_EQ(answer["progress"][0]["clear_time"], 30);
    EXPECT_EQ(player.numStars, 3);
    // Without the option a new player has cleared nothing.
    EXPECT_TRUE(PlayerRules(PlayerRules::Economy{}, rules->tree()).newPlayer("1000003", "uuid", T0).progress.empty());
}

TEST_F(PlayerRulesTest, PurchasesNeedABirthdayAndAreCreditedOnce) {
    // Without a birthday the menu still answers 0, but the product is marked AGE_AUTH and the age
    // group is 0.
    EXPECT_EQ(call("api/payment_android/menu", Json::object()), 0);
    EXPECT_EQ(answer["product_status"]["ruby_10"], "AGE_AUTH");
    EXPECT_EQ(answer["age_group"], 0);
    // A day that does not exist, a year too far back, a date still to come at T0, parts without
    // leading zeros, and no date at all: each gets the same code.
    for (const char* bad : {"2001-02-30", "1900-01-01", "3000-01-01", "2001-2-3", "yesterday"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(call("api/payment_android/menu", {{"birthday", bad}}), 201);
    }
    // An accepted birthday is answered with 200 instead of 0, which is why the fixture counts both
    // as success.
    EXPECT_EQ(call("api/payment_android/menu", {{"birthday", "1980-04-01"}}), 200);
    EXPECT_EQ(answer["product_status"]["ruby_10"], "CAN_BUY");
    EXPECT_EQ(answer["age_group"], 3);

    // The payment key arrives percent-encoded and stands for {"orderId":"1"}. The purchase is
    // stored under the decoded text, as the check of paymentKey further down shows.
    const Json finish = {{"payment", {{"product_key", "ruby_55"}, {"payment_key", "%7B%22orderId%22%3A%221%22%7D"},
                                      {"original_reciept", "sig"}}}};
    EXPECT_EQ(call("api/payment_android/start", {{"payment", {{"product_key", "ruby_55"}}}}), 0);
    EXPECT_EQ(call("api/payment_android/finish", finish), 0);
    EXPECT_EQ(player.vmoney, 55);
    const Json credited = answer;
    // Sent again with nothing in between, the call gets the first answer word for word and the 55
    // rubies are not added twice.
    EXPECT_EQ(call("api/payment_android/finish", finish), 0) << "the same settle, its answer lost";
    EXPECT_EQ(answer, credited);
    EXPECT_EQ(player.vmoney, 55);
    // A call that changes the player ends the repeating of the last answer. The settle is then
    // judged as a new one and refused with 751, because its payment key is already among the
    // purchases.
    ASSERT_EQ(call("api/sns/posted_notify", Json::object()), 0);
    EXPECT_EQ(call("api/payment_android/finish", finish), 751) << "the same purchase settled again at start-up";
    EXPECT_EQ(player.vmoney, 55);
    EXPECT_EQ(player.purchases.at(0).paymentKey, R"({"orderId":"1"})");
    Json noReceipt = finish;
    // The key is changed too, so that the refusal comes from the empty receipt and not from the
    // purchase already credited.
    noReceipt["payment"]["payment_key"] = "other";
    noReceipt["payment"]["original_reciept"] = "";
    EXPECT_EQ(call("api/payment_android/finish", noReceipt), 752);
    EXPECT_EQ(call("api/payment_android/start", {{"payment", {{"product_key", "ruby_1"}}}}), 700);
}

TEST_F(PlayerRulesTest, TheShopMenuSettlesTheItemsSpentSoFarAndBuysWithFreeRubiesFirst) {
    ASSERT_EQ(start("s1", "p1"), 0);
    // The menu call takes the two items spent so far off the stock, 3 to 1, while the play is
    // still open.
    EXPECT_EQ(call("api/shop_item/menu", {{"spend_items", {{"ITEM_KASHIWA", 2}}}}), 0);
    EXPECT_EQ(player.items["ITEM_KASHIWA"], 1);
    EXPECT_EQ(answer["commodity_status"]["all_1"], "CAN_BUY");
    player.vmoney = 5;
    player.fvmoney = 2;
    // The price of 5 takes the 2 free rubies first and then 3 of the 5 paid ones, which leaves 2.
    // after_vmoney counts both kinds together, so it is 2 as well.
    EXPECT_EQ(call("api/shop_item/buy", {{"player", {{"commodity_id", "skim_1"}, {"use_vmoney", 5}, {"after_vmoney", 2}}}}), 0);
    EXPECT_EQ(player.fvmoney, 0);
    EXPECT_EQ(player.vmoney, 2);
    EXPECT_EQ(player.items["ITEM_KASHIWA"], 2);
    EXPECT_EQ(call("api/shop_item/menu", Json::object()), 0);
    // Only 2 rubies are left, so goods that could be bought before the purchase are now marked
    // LESS.
    EXPECT_EQ(answer["commodity_status"]["all_1"], "LESS");
    // Finishing the play reports only what was spent after the menu.
    ASSERT_EQ(call("api/stage/finish", {{"player", {{"node_id", "s1"}, {"play_id", "p1"}, {"clear_time", 9}, {"num_miss", 0}}},
                                        {"spend_items", {{"ITEM_KASHIWA", 1}}}}),
              0);
    // The play adds up both reports, 2 at the menu and 1 at the finish. A client that reported the
    // whole 3 at the finish would have them counted twice.
    EXPECT_EQ(player.plays.back().spent["ITEM_KASHIWA"], 3);
}

TEST_F(PlayerRulesTest, TheEconomyCallsChangeThePlayerTheWayTheirAnswersSay) {
    ASSERT_EQ(start("s1", "p1"), 0);
    struct Case {
        Call call;
        // The player after the call, and the answer's members that say so.
        std::function<void(Player&)> change;
        std::vector<std::string> carries;
    };
    // The continue is of the play the first case started.
    const Json cont = {{"node_id", "s1"}, {"play_id", "p2"}, {"use_vmoney", 4}, {"after_vmoney", 26}};
    // The encoded key stands for {"orderId":"9"}. The last two cases share it: the first is
    // credited, the second is refused.
    const Json finish = {{"payment", {{"product_key", "ruby_55"}, {"payment_key", "%7B%22orderId%22%3A%229%22%7D"},
                                      {"original_reciept", "c2ln"}}}};
    const std::vector<Case> cases = {
        {{"a start takes a point", [](Player& p) { p.stamina = 1; }, "api/stage/start",
          {{"player", {{"node_id", "s1"}, {"play_id", "p2"}}}}, 0},
         [](Player& p) { p.stamina = 0; },
         {"current_stamina"}},
        {{"a start without stamina", [](Player& p) { p.stamina = 0; }, "api/stage/start",
          {{"player", {{"node_id", "s1"}, {"play_id", "p3"}}}}, 50},
         nullptr,
         {}},
        {{"a continue at the stage's price", nullptr, "api/stage/play_continue", {{"player", cont}}, 0},
         [](Player& p) { p.fvmoney -= 4; },
         {"vmoney", "fvmoney"}},
        {{"a refill", [](Player& p) { p.stamina = 1; }, "api/shop_stamina/buy",
          {{"player", {{"use_vmoney", 10}, {"after_vmoney", 20}}}}, 0},
         [](Player& p) {
             // The gauge goes from 1 straight to its maximum for 10 rubies, 30 to 20, which is the
             // after_vmoney the request names.
             p.stamina = p.maxStamina;
             p.fvmoney -= 10;
         },
         {"current_stamina", "vmoney", "fvmoney"}},
        {{"an item", nullptr, "api/shop_item/buy",
          {{"player", {{"commodity_id", "skim_1"}, {"use_vmoney", 5}, {"after_vmoney", 25}}}}, 0},
         [](Player& p) {
             p.fvmoney -= 5;
             ++p.items["ITEM_KASHIWA"];
         },
         {"vmoney", "fvmoney", "num_items"}},
        {{"a credited purchase", nullptr, "api/payment_android/finish", finish, 0}, [](Player& p) { p.vmoney += 55; }, {"vmoney"}},
        {{"the same purchase with another receipt", nullptr, "api/payment_android/finish",
          [&] {
              // Only the receipt differs. The payment key decides whether a purchase was credited
              // before, so a new receipt for the same key brings no second credit.
              Json again = finish;
              again["payment"]["original_reciept"] = "another";
              return again;
          }(),
          751},
         nullptr,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call.name);
        // Each case starts from the same wallet and stamina, so the after_vmoney values hold
        // whatever the case before it spent. Items are not reset, and are therefore compared with
        // the copy below and not with fixed counts.
        player.stamina = 4, player.vmoney = 0, player.fvmoney = 30;
        if (c.call.setUp) c.call.setUp(player);
        // Copied after the set-up and before the call, so it holds exactly what the call found.
        Player expected = player;
        if (c.change) c.change(expected);
        EXPECT_EQ(call(c.call.path, c.call.body), c.call.code) << answer.dump();
        EXPECT_EQ((Json{player.stamina, player.vmoney, player.fvmoney, player.items}),
                  (Json{expected.stamina, expected.vmoney, expected.fvmoney, expected.items}));
        const Json values = {{"current_stamina", player.stamina}, {"vmoney", player.vmoney}, {"fvmoney", player.fvmoney}};
        for (const auto& key : c.carries) {
            ASSERT_TRUE(answer.contains(key)) << key;
            // num_items is not among `values`, so for that key only its presence in the answer is
            // checked.
            if (values.contains(key)) {
                EXPECT_EQ(answer[key], values[key]) << key;
            }
        }
    }
}

TEST_F(PlayerRulesTest, TheStageCallsRecordWhatTheirAnswersSay) {
    ASSERT_EQ(start("s1", "p1"), 0);
    struct Case {
        Call call;
        // What the player and the answer hold after the call.
        std::function<void(Player&, const Json&)> check;
    };
    // 25 is within the target of 30 but there is one miss, so the clear earns two of the three
    // stars: clear and target time.
    const Json again = {{"node_id", "s1"}, {"play_id", "p1"}, {"new_play_id", "p2"}, {"clear_time", 25}, {"num_miss", 1}};
    const Json entry = {{"t", 1}, {"x", 2}};
    const std::vector<Case> cases = {
        {{"a retry after a clear", nullptr, "api/stage/again",
          {{"player", again}, {"spend_items", {{"ITEM_ICE", 1}}}, {"log", Json::array({entry})}}, 0},
         [&](Player& p, const Json& a) {
             // From 5, the start of p1 took one point and the retry took another.
             EXPECT_EQ(p.stamina, 3) << "the new play took its point";
             EXPECT_EQ(a["current_stamina"], 3);
             EXPECT_EQ(p.items["ITEM_ICE"], 2);
             const auto* closed = p.findPlay("p1");
             ASSERT_NE(closed, nullptr);
             // The retried play is closed with a state of its own, and the clear time, misses and
             // log sent along go to it, not to the play that opens in its place.
             EXPECT_EQ(closed->state, rabbitserver::Play::AGAIN);
             EXPECT_EQ((Json{closed->clearTime, closed->numMiss, closed->log}), (Json{25, 1, Json::array({entry})}));
             ASSERT_NE(p.openPlay(), nullptr);
             EXPECT_EQ(p.openPlay()->playId, "p2");
             EXPECT_EQ(a["progress"][0]["clear_time"], 25);
             EXPECT_EQ(a["progress"][0]["achievement_target_time"], 1);
             EXPECT_EQ(a["progress"][0]["achievement_no_miss"], 0);
             EXPECT_EQ(p.numStars, 2);
             EXPECT_EQ(a["num_stars"], 2);
         }},
        {{"an event node seen", nullptr, "api/stage/event", {{"player", {{"node_id", "e1"}}}}, 0},
         [](Player& p, const Json& a) {
             // Seeing the event creates the node's progress row, and the answer carries that same
             // row.
             ASSERT_NE(p.progressOf("e1"), nullptr);
             EXPECT_EQ((*p.progressOf("e1"))["event"], 1);
             EXPECT_EQ(a["progress"][0], *p.progressOf("e1"));
         }},
        {{"an event call on a stage", nullptr, "api/stage/event", {{"player", {{"node_id", "s2"}}}}, 9003},
         [](Player& p, const Json&) { EXPECT_EQ(p.progressOf("s2"), nullptr); }},
        {{"a post told", nullptr, "api/sns/posted_notify", {{"type", 1}}, 0},
         [](Player& p, const Json&) { EXPECT_EQ(p.posts, 1); }},
        {{"a post of no known type", nullptr, "api/sns/posted_notify", {{"type", "twice"}}, 9003},
         [](Player& p, const Json&) { EXPECT_EQ(p.posts, 1); }},
        {{"the detail of a stage", nullptr, "api/stage_data/detail", {{"node_id", "s1"}}, 0},
         [](Player& p, const Json& a) {
             const Json& d = a["detail"];
             EXPECT_EQ((Json{d["area_id"], d["node_kind"], d["target_time"], d["retry_vmoney"]}), (Json{"AREA1", "GAME", 30, 4}));
             // These counts depend on the first case of the table, which closed p1 with a clear
             // and opened p2. The cases share one player and cannot be reordered freely.
             EXPECT_EQ(d["plays"], 2) << "the retried play and the new one";
             EXPECT_EQ(d["clears"], 1);
             EXPECT_EQ(d["progress"], *p.progressOf("s1"));
         }},
        {{"the progress of every node", nullptr, "api/stage_data/detail", Json::object(), 0},
         [](Player& p, const Json& a) { EXPECT_EQ(a["progress"], p.progress); }},
        {{"the detail of no node", nullptr, "api/stage_data/detail", {{"node_id", "nowhere"}}, 9003},
         [](Player&, const Json& a) { EXPECT_FALSE(a.contains("detail")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call.name);
        EXPECT_EQ(call(c.call.path, c.call.body), c.call.code) << answer.dump();
        c.check(player, answer);
    }
}

TEST_F(PlayerRulesTest, ARetryThatComesAgainIsAnsweredAsTheFirstAndChangesNothingMore) {
    ASSERT_EQ(start("s1", "p1"), 0);
    const Json again = {{"player", {{"node_id", "s1"}, {"play_id", "p1"}, {"new_play_id", "p2"}, {"clear_time", 25}, {"num_miss", 0}}},
                        {"spend_items", {{"ITEM_ICE", 1}}},
                        {"log", Json::array({{{"t", 1}}})}};
    ASSERT_EQ(call("api/stage/again", again), 0);
    const Json first = answer;
    // Builds a new snapshot at each call. Stamina comes first, and the last check of this test
    // reads it by that position.
    auto state = [this] {
        Json plays = Json::array();
        for (const auto& p : player.plays) plays.push_back({p.playId, p.state, p.spent, p.log});
        return Json{player.stamina, player.items, player.progress, player.numStars, plays};
    };
    const Json after = state();
    struct Case {
        const char* name;
        std::string newPlayId;
        int code;
    };
    // A repeat is known by both ids: the closed play p1 and the play p2 it opened. With another
    // new id the request is a second retry of a play that is already closed, and gets 721.
    const Case cases[] = {
        {"the same retry, its answer lost", "p2", 0},
        {"the same retry once more", "p2", 0},
        {"another retry of the closed play", "p3", 721},
        {"a retry into a play it did not open", "p1", 721},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json body = again;
        body["player"]["new_play_id"] = c.newPlayId;
        EXPECT_EQ(call("api/stage/again", body), c.code) << answer.dump();
        if (c.code == 0) {
            // The whole answer is compared, so a repeat also carries the stamina, items and
            // progress of the first and no newly counted ones.
            EXPECT_EQ(answer, first);
        }
        EXPECT_EQ(state(), after) << "nothing recorded, spent or charged twice";
    }
    // The play it opened goes on as any other.
    Json next = again;
    // p2 is the open play now, so a retry from it into p4 is new and takes one more point,
    // although the rest of the body is unchanged.
    next["player"]["play_id"] = "p2";
    next["player"]["new_play_id"] = "p4";
    EXPECT_EQ(call("api/stage/again", next), 0);
    EXPECT_EQ(player.stamina, after[0].get<int>() - 1);
}

TEST_F(PlayerRulesTest, AChargingCallSentAgainIsAnsweredAsTheFirstAndChargesOnce) {
    ASSERT_EQ(call("api/payment_android/menu", {{"birthday", "1980-04-01"}}), 200);
    const Json play = {{"node_id", "s1"}, {"play_id", "p1"}};
    // Merges into the "player" part of the body, on a copy, so `buy` and `cont` stay as the first
    // request has them.
    auto with = [](Json j, const Json& more) {
        j["player"].update(more);
        return j;
    };
    struct Case {
        const char* name;
        std::function<void(Player&)> setUp;
        std::string path;
        Json body;
        Json other;      // the next call of the same path, judged afresh
        int otherCode;
        int lateCode;    // the first call again once something else changed the player
    };
    // 30 less 5 leaves 25. The next purchase of the same goods has to name 20, so a repeat and a
    // real second purchase differ in after_vmoney.
    const Json buy = {{"player", {{"commodity_id", "skim_1"}, {"use_vmoney", 5}, {"after_vmoney", 25}}}};
    const Json refill = {{"player", {{"use_vmoney", 10}, {"after_vmoney", 20}}}};
    const Json cont = {{"player", {{"node_id", "s1"}, {"play_id", "p1"}, {"use_vmoney", 4}, {"after_vmoney", 26}}}};
    const Json credit = {{"payment", {{"product_key", "ruby_10"}, {"payment_key", "k1"}, {"original_reciept", "r"}}}};
    // The late codes follow from what the first call left: p1 already exists (721), the rubies
    // left no longer match the body (100), the gauge is full (51), the payment key is already
    // credited (751).
    const std::vector<Case> cases = {
        {"a start", nullptr, "api/stage/start", {{"player", play}}, {{"player", {{"node_id", "s1"}, {"play_id", "p2"}}}}, 0, 721},
        {"a continue", [this](Player&) { ASSERT_EQ(start("s1", "p1"), 0); }, "api/stage/play_continue", cont,
         with(cont, {{"after_vmoney", 22}}), 0, 100},
        {"an item purchase", nullptr, "api/shop_item/buy", buy, with(buy, {{"after_vmoney", 20}}), 0, 100},
        {"a stamina refill", [](Player& p) { p.stamina = 1; }, "api/shop_stamina/buy", refill, refill, 51, 51},
        {"a ruby credit", nullptr, "api/payment_android/finish", credit, credit, 0, 751},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case, so 30 rubies and no plays are what the bodies count from. A
        // new player has no birthday, so it is set again on the next line.
        player = rules->newPlayer("1000001", "uuid", T0);
        player.birthday = "1980-04-01";
        if (c.setUp) c.setUp(player);
        auto state = [this] {
            Json plays = Json::array();
            for (const auto& p : player.plays) plays.push_back({p.playId, p.state, p.continues});
            return Json{player.stamina, player.vmoney, player.fvmoney, player.items, player.purchases.size(), plays};
        };
        ASSERT_EQ(call(c.path, c.body), 0) << answer.dump();
        const Json first = answer;
        const Json after = state();
        // Two repeats, because answering the first one must not use up the remembered answer.
        for (int repeat = 0; repeat < 2; ++repeat) {
            EXPECT_EQ(call(c.path, c.body), 0) << answer.dump();
            EXPECT_EQ(answer, first) << "answered as the first was";
            EXPECT_EQ(state(), after) << "charged once";
        }
        // The same call to a player whose stock changed otherwise (given by hand) is a new call.
        const Player kept = player;
        // One more of an item that has nothing to do with the call is enough to end the repeating:
        // the remembered answer holds only for the player as the call left it.
        ++player.items["ITEM_ISOBE"];
        EXPECT_EQ(call(c.path, c.body), c.lateCode) << answer.dump();
        player = kept;
        // The refill and the credit have no different next call. Their `other` is the body itself,
        // which would be answered as a repeat, so this step is passed over.
        if (c.other != c.body) {
            EXPECT_EQ(call(c.path, c.other), c.otherCode) << answer.dump();
            EXPECT_NE(state(), after) << "another call is judged afresh";
        }
        // Once another call changed the player, the first one is a new call.
        ASSERT_EQ(call("api/sns/posted_notify", Json::object()), 0);
        const Json before = state();
        EXPECT_EQ(call(c.path, c.body), c.lateCode) << answer.dump();
        if (c.lateCode != 0) {
            EXPECT_EQ(state(), before);
        }
    }
}

TEST_F(PlayerRulesTest, ARegisteredGameServiceIdIsKeptPerService) {
    struct Case {
        const char* name;
        Json body;
        int code;
        // The whole map after the case, not only the entry it touches. The cases build on each
        // other: a second account replaces the first of the same service, another service is added
        // beside it, and a refused call leaves both.
        std::map<int, std::string> kept;
    };
    const std::vector<Case> cases = {
        {"the first sign-in", {{"service", 0}, {"individual", "g-7"}}, 0, {{0, "g-7"}}},
        {"the same again", {{"service", 0}, {"individual", "g-7"}}, 0, {{0, "g-7"}}},
        {"another account", {{"service", 0}, {"individual", "g-8"}}, 0, {{0, "g-8"}}},
        {"another service", {{"service", 1}, {"individual", "s-1"}}, 0, {{0, "g-8"}, {1, "s-1"}}},
        {"no id", {{"service", 0}}, rabbitserver::GameProtocol::REQUEST_PARAMETER_ERROR, {{0, "g-8"}, {1, "s-1"}}},
        {"an empty id", {{"service", 0}, {"individual", ""}}, rabbitserver::GameProtocol::REQUEST_PARAMETER_ERROR, {{0, "g-8"}, {1, "s-1"}}},
        {"no service", {{"individual", "g-9"}}, rabbitserver::GameProtocol::REQUEST_PARAMETER_ERROR, {{0, "g-8"}, {1, "s-1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call("api/tool/register", c.body), c.code) << answer.dump();
        EXPECT_EQ(player.services, c.kept);
    }
}

// The list comes a page at a time in the game's packed form, read here with the game's own
// reader: -1, 1 and anything below 2 the first page, a page past the end (however far: no product
// of page and amount may overflow) without data, page and amount as numbers or decimal text; an
// amount out of range or a page that is no whole number is refused.
TEST_F(PlayerRulesTest, TheFriendListComesInPagesTheGameUnpacks) {
    player.friends = {"f1", "f2", "f3", "f4", "f5", "f6", "f7"};
    struct Case {
        const char* name;
        Json body;
        int code;
        // The rows expected on the page, in order. Empty stands for a refusal as well as for a
        // page past the end; the code tells the two apart.
        std::vector<std::string> rows;
    };
    const std::vector<std::string> firstFive{"f1", "f2", "f3", "f4", "f5"};
    // With seven friends, page 2 of 5 starts at the sixth and holds two, page 2 of 3 holds the
    // fourth to the sixth, and page 3 of 5 would start at the eleventh. Without page and amount
    // the answer is the first five.
    const Case cases[] = {
        {"the first page as opened", {{"page", -1}, {"amount", 5}}, 0, firstFive},
        {"the first page", {{"page", 1}, {"amount", 5}}, 0, firstFive},
        {"page 0 is the first", {{"page", 0}, {"amount", 5}}, 0, firstFive},
        {"the second page", {{"page", 2}, {"amount", 5}}, 0, {"f6", "f7"}},
        {"page and amount as text", {{"page", "2"}, {"amount", "3"}}, 0, {"f4", "f5", "f6"}},
        {"an exact end", {{"page", 7}, {"amount", 1}}, 0, {"f7"}},
        {"past the end", {{"page", 3}, {"amount", 5}}, 0, {}},
        {"far past the end", {{"page", std::numeric_limits<long long>::max()}, {"amount", 50}}, 0, {}},
        {"no page nor amount", Json::object(), 0, firstFive},
        {"an amount of 0", {{"page", 1}, {"amount", 0}}, 9003, {}},
        {"an amount beyond the most", {{"page", 1}, {"amount", PlayerRules::MAX_LIST_AMOUNT + 1}}, 9003, {}},
        {"a page of words", {{"page", "two"}, {"amount", 5}}, 9003, {}},
        {"a page with a fraction", {{"page", 1.5}, {"amount", 5}}, 9003, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(call("api/friends/get_list", c.body), c.code) << answer.dump();
        if (c.code != 0) continue;
        // The number of all friends, not of the rows on this page, so it is 7 even on a page past
        // the end.
        EXPECT_EQ(answer["friends"], 7);
        ASSERT_EQ(answer.contains("data"), !c.rows.empty()) << "a page without rows has no data";
        if (c.rows.empty()) continue;
        std::vector<std::string> ids;
        for (const rabbit::FriendRow& row : rabbit::FriendRow::listFromData(answer["data"].get<std::string>())) {
            ids.push_back(row.user_id);
            EXPECT_FALSE(row.profile_image_url) << "a player kept alone knows no friend's picture";
        }
        EXPECT_EQ(ids, c.rows);
    }
    // An empty list is answered like a page past the end: code 0, a count of 0 and no data.
    player.friends.clear();
    ASSERT_EQ(call("api/friends/get_list", {{"page", -1}, {"amount", 5}}), 0);
    EXPECT_EQ(answer["friends"], 0);
    EXPECT_FALSE(answer.contains("data"));
}

namespace {

// The mail has no id yet; addMail gives it one and returns it. With no rubies, items or stamina it
// is a mail without a present. The message ends in "text", which the receive test looks for.
rabbitserver::Mail present(const std::string& subject, int rubies, std::map<std::string, int> items = {}, int stamina = 0) {
    rabbitserver::Mail m;
    m.assetId = PlayerRules::MAIL_ICON_RUBY;
    m.sent = T0 - 100;
    m.subject = subject;
    m.message = subject + " text";
    m.rubies = rubies;
    m.items = std::move(items);
    m.stamina = stamina;
    return m;
}

}  // namespace

TEST_F(PlayerRulesTest, TheInboxListsTheBoxNewestFirstUnderKeysOfOneWidth) {
    // The welcome mail is there from the sign-up.
    ASSERT_EQ(player.mails.size(), 1u);
    // Counting from 2 keeps the subject in step with the id, as the welcome mail took the first:
    // "mail 11" gets the id "11". Eleven mails are the fewest that need a key of two digits.
    for (int i = 2; i <= 11; ++i) player.addMail(present("mail " + std::to_string(i), 0));
    ASSERT_EQ(call("api/mail/inbox", Json::object()), 0) << answer.dump();
    const Json& list = answer["mail_list"];
    ASSERT_EQ(list.size(), 11u);
    // The game orders the keys as text: "00", "01", ..., "10" must come out newest first.
    std::vector<std::string> keys;
    for (const auto& [k, v] : list.items()) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(list[keys.front()]["subject"], "mail 11");
    EXPECT_EQ(list[keys.front()]["mail_id"], "11");
    EXPECT_EQ(list[keys.back()]["subject"], "ようこそ");
    EXPECT_EQ(list[keys.back()]["asset_id"], "MAIL_ICON_RUBY");
    // Keys of unequal width would sort wrongly as text, with "10" ahead of "2", so even the
    // single-digit places are padded.
    for (const auto& k : keys) EXPECT_EQ(k.size(), 2u) << k;
    const std::string datetime = list[keys.front()]["datetime"];
    ASSERT_EQ(datetime.size(), 19u) << datetime;
    // Picks the separators out of a time like "2000-01-02 03:04:05": two dashes, the space and the
    // first colon. The digits are left out, so the check does not depend on a time zone.
    EXPECT_EQ(datetime.substr(4, 1) + datetime.substr(7, 1) + datetime.substr(10, 1) + datetime.substr(13, 1), "-- :");
    EXPECT_EQ(list[keys.front()]["status"], "UNREAD");
    // A flag and not a count: it is 1 although the ten mails added above are unread.
    EXPECT_EQ(answer["mail_unread"], 1);
    EXPECT_FALSE(list[keys.front()].contains("message")) << "the text comes with the receive";
}

TEST_F(PlayerRulesTest, AMailsPresentIsCreditedOnceAndAFullItemBoxKeepsItWaiting) {
    // The welcome mail is removed and the flag lowered, so that the unread values below come from
    // the three mails added here alone.
    player.mails.clear();
    player.mailUnread = 0;
    const std::string rubies = player.addMail(present("rubies", 7, {}, 2));
    const std::string ice = player.addMail(present("ice", 0, {{"ITEM_ICE", 3}}));
    rabbitserver::Mail note = present("note", 0);
    const std::string plain = player.addMail(note);
    const int freeBefore = player.fvmoney;
    const int staminaBefore = player.stamina;

    struct Case {
        const char* name;
        std::function<void(Player&)> setUp;
        std::string mailId;
        int code;
        // presentFlag is 1 for a mail with a present and 2 for one without. getGoodsFlag is 1 only
        // on the call that hands the present over, so it is 0 for a repeat, a full box and a plain
        // mail.
        int presentFlag, getGoodsFlag;
        int fvmoney, iceCount, unread;
        const char* status;  // of the mail afterwards
    };
    const int startIce = player.items["ITEM_ICE"];
    const int cap = rules->economy().itemCap;
    // The cases build on each other. Three ITEM_ICE on top of cap - 2 would make cap + 1, so the
    // mail is refused with 300 and stays unread; on top of cap - 3 they fill the box exactly, and
    // the same mail is handed over.
    const std::vector<Case> cases = {
        {"rubies and stamina handed over", nullptr, rubies, 0, 1, 1, freeBefore + 7, startIce, 1, "READ"},
        {"the same mail again: nothing more", nullptr, rubies, 0, 1, 0, freeBefore + 7, startIce, 1, "READ"},
        {"items that would pass the cap", [&](Player& p) { p.items["ITEM_ICE"] = cap - 2; }, ice, 300, 1, 0, freeBefore + 7,
         cap - 2, 1, "UNREAD"},
        {"the same once there is room", [&](Player& p) { p.items["ITEM_ICE"] = cap - 3; }, ice, 0, 1, 1, freeBefore + 7, cap, 1,
         "READ"},
        {"a mail without a present; the box is then read", nullptr, plain, 0, 2, 0, freeBefore + 7, cap, 0, "READ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setUp) c.setUp(player);
        const Player before = player;
        EXPECT_EQ(call("api/mail/receive", {{"mail_id", c.mailId}}), c.code) << answer.dump();
        // Checked for the refused case too: the 300 of a full box comes with the mail's body and
        // the player's stock, not as a bare error.
        EXPECT_EQ(answer["mail_body"]["present_flag"], c.presentFlag);
        EXPECT_EQ(answer["mail_body"]["get_goods_flag"], c.getGoodsFlag);
        EXPECT_NE(answer["mail_body"]["message"].get<std::string>().find("text"), std::string::npos);
        EXPECT_EQ(player.fvmoney, c.fvmoney);
        EXPECT_EQ(answer["fvmoney"], c.fvmoney);
        EXPECT_EQ(player.items["ITEM_ICE"], c.iceCount);
        EXPECT_EQ(answer["num_items"]["ITEM_ICE"], c.iceCount);
        EXPECT_EQ(answer["mail_unread"], c.unread);
        EXPECT_EQ(player.mailUnread, c.unread);
        EXPECT_EQ(player.findMail(c.mailId)->status, c.status);
        if (c.code != 0) {
            // Compares the whole player and not just the members checked above, so a present
            // handed over in part would show.
            EXPECT_TRUE(player == before) << "a full box changes nothing";
        }
    }
    // The rubies mail was opened twice but its 2 stamina came once. They go on top of a full
    // gauge, 5 to 7: the cap that stops healing does not cut a present.
    EXPECT_EQ(player.stamina, staminaBefore + 2);
    // An id that is not in the box, no id, and an id sent as a number instead of text get the same
    // code.
    EXPECT_EQ(call("api/mail/receive", {{"mail_id", "99"}}), rabbitserver::GameProtocol::REQUEST_PARAMETER_ERROR);
    EXPECT_EQ(call("api/mail/receive", Json::object()), rabbitserver::GameProtocol::REQUEST_PARAMETER_ERROR);
    EXPECT_EQ(call("api/mail/receive", {{"mail_id", 1}}), rabbitserver::GameProtocol::REQUEST_PARAMETER_ERROR);
}
