// The calls that close a play, against a loopback game server whose answers each case scripts:
// what repeats after which code or failure (each time with the same counts and log), what closes
// the play, what gives up, the retry's stamina offer and its new play id.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "core/MasterViewport.h"
#include "data/UserData.h"
#include "data/GameLog.h"
#include "net/RemoteRequest.h"
#include "platform/display/DisplayEvents.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "scene/AbstractScene.h"
#include "scene/stage/StageClosingCall.h"
#include "stage/StageTree.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/gameserver/LoopbackGameServer.h"
#include "support/gameserver/PlayerServer.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/stagetree/StageTreeGenerator.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/PopupWindow.h"

using namespace rabbit;
using Kind = StageClosingCall::Kind;
using Outcome = StageClosingCall::Outcome;
using Json = nlohmann::json;

namespace {

// The same device and user pair is registered with the server and set on the user data, so both
// sides agree on who is calling.
constexpr const char* DEVICE = "0b8f6a4e-1c2d-4e3f-9a0b-1c2d3e4f5a6b";
constexpr const char* USER = "1000001";
// An answer of the script: a result code, or a connection closed without one.
constexpr int CLOSED = -100;

// Adds nothing to AbstractScene; it exists so that AbstractScene::current() has a scene to give to
// the calls.
struct PlainScene : AbstractScene {};

// Joins a loopback server, a real HTTP client on the frame's loop and a launched scene. The four
// closing paths take their result codes from one script, which the tests fill and the handlers
// empty, both under the mutex. The frame is declared first because the client runs on its loop.
struct StageClosingCallTest : ::testing::Test {
    std::unique_ptr<testsupport::FrameFixture> frame = std::make_unique<testsupport::FrameFixture>(357, 640);
    testsupport::SampleSystemGroup group;
    testsupport::LoopbackGameServer server;
    std::unique_ptr<platform::HttpClient> client;
    UserData user;
    GameLog log;
    std::mutex mutex;
    std::deque<int> script;

    StageClosingCallTest() {
        platform::Settings::set("GAME_SERVER_ORIGIN", server.origin());
        client = std::make_unique<platform::HttpClient>(
            frame->loop, platform::HttpClient::Options{.caFile = testsupport::LoopbackGameServer::caFile()});
        RemoteRequest::setHttpClient(client.get());
        server.game().registerDevice(USER, DEVICE);
        StageTree::init(testsupport::StageTreeGenerator::build("AREA1: s1 > s2"));
        user.setUuid(DEVICE);
        user.setUserID(USER);
        user.setPlayId("play-1");
        for (const char* path : {"api/stage/finish", "api/stage/again", "api/stage/cancel", "api/stage/abort"})
            server.game().on(path, [this](const testsupport::GameServer::Received&) {
                std::lock_guard<std::mutex> lock(mutex);
                // An empty script answers 0, success, so a call that sends more often than its
                // case planned still ends, and the mistake shows in the number of attempts.
                const int code = script.empty() ? 0 : script.front();
                if (!script.empty()) script.pop_front();
                return Json{{"result_code", code}, {"result_message", "message " + std::to_string(code)}};
            });
        AbstractScene::launch(std::make_unique<PlainScene>());
        // Two entries, one miss and one used item; tests that do not clear the log expect exactly
        // these two in what is sent or kept.
        log.miss(10, -20);
        log.useItem(3, 4, "ITEM_ICE");
    }
    // The scene goes first, while the client still exists. RemoteRequest is then made to forget
    // the client before it is destroyed, so it is not left with a dangling pointer. The stage tree
    // is shared beyond this fixture and is reset for the next test.
    ~StageClosingCallTest() override {
        AbstractScene::shutdown();
        RemoteRequest::setHttpClient(nullptr);
        client.reset();
        StageTree::reset();
    }

    std::vector<std::shared_ptr<PopupWindow>> popups() const {
        std::vector<std::shared_ptr<PopupWindow>> out;
        // Windows already closing are skipped: they may still be in the layer, and runToEnd would
        // otherwise confirm them a second time.
        for (auto& c : MasterViewport::windowLayer->children())
            if (auto w = std::dynamic_pointer_cast<PopupWindow>(c); w && !w->isClosing()) out.push_back(w);
        return out;
    }

    // Runs the call, answering every confirmation with OK; returns the messages confirmed.
    std::vector<std::string> runToEnd(platform::Promise<StageClosingCall::Result>& result) {
        std::vector<std::string> confirmed;
        // At most 20 rounds, so a call that never settles ends the loop; the caller's check that
        // the promise is fulfilled then fails instead of the test hanging.
        for (int i = 0; i < 20 && result.isPending(); ++i) {
            frame->loop.advanceWhenIdleUntil([&] { return !result.isPending() || !popups().empty(); });
            if (auto shown = popups(); !shown.empty()) {
                confirmed.push_back(shown.back()->getLayout()->componentName());
                shown.back()->getLayout()->button("buttonOK")->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
                // Gives the confirmed window 300 ms to go and the call time to move on before
                // popups are looked for again.
                frame->loop.advance(300);
            }
        }
        return confirmed;
    }
    std::vector<Json> sent(const std::string& path) const { return server.bodiesTo(path); }
};

// Attempts counts requests sent, confirmations the popups answered with OK. A plain success has 1
// and 0; a repeated call has one confirmation for each failure before it.
struct Case {
    const char* what;
    Kind kind;
    std::vector<int> answers;
    Outcome outcome;
    int attempts;
    int confirmations;
    bool logCleared;
};

const char* pathOf(Kind k) {
    switch (k) {
        case Kind::Finish: return "api/stage/finish";
        case Kind::Again: return "api/stage/again";
        case Kind::Cancel: return "api/stage/cancel";
        case Kind::Abort: return "api/stage/abort";
    }
    return "";
}

TEST_F(StageClosingCallTest, EachAnswerRepeatsClosesOrGivesUpAsItShould) {
    // For example, {810, 812, 0} takes three attempts and two confirmations. Code 721 closes a
    // finish or a cancel, since there is no play left to close, but a retry gives up on it because
    // it needs a play to go on from. A closed finish, abort or again empties the log; a cancel
    // keeps it, and so does a call that gave up or was declined.
    const Case cases[] = {
        {"finish taken", Kind::Finish, {0}, Outcome::Closed, 1, 0, true},
        {"finish after a server fault", Kind::Finish, {903, 0}, Outcome::Closed, 2, 1, true},
        {"finish after maintenance twice", Kind::Finish, {810, 812, 0}, Outcome::Closed, 3, 2, true},
        {"finish after a lost connection", Kind::Finish, {CLOSED, 0}, Outcome::Closed, 2, 1, true},
        {"finish of a play the server does not know", Kind::Finish, {721}, Outcome::Closed, 1, 0, true},
        {"finish refused for good", Kind::Finish, {9003}, Outcome::GivenUp, 1, 1, false},
        {"abort with refused counts goes again", Kind::Abort, {711, 0}, Outcome::Closed, 2, 1, true},
        {"cancel taken keeps the log", Kind::Cancel, {0}, Outcome::Closed, 1, 0, false},
        {"cancel of an unknown play", Kind::Cancel, {721}, Outcome::Closed, 1, 0, false},
        {"again taken", Kind::Again, {0}, Outcome::Closed, 1, 0, true},
        {"again after a lost connection", Kind::Again, {CLOSED, 0}, Outcome::Closed, 2, 1, true},
        {"again after a server fault", Kind::Again, {903, 0}, Outcome::Closed, 2, 1, true},
        {"again of an unknown play cannot be retried", Kind::Again, {721}, Outcome::GivenUp, 1, 1, false},
        {"again without stamina and no offer", Kind::Again, {50}, Outcome::Declined, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A closed call may have emptied the log in the case before, so each case starts again
        // from a single miss.
        log.clear();
        log.miss(10, -20);
        server.game().clearRequests();
        {
            std::lock_guard<std::mutex> lock(mutex);
            script.assign(c.answers.begin(), c.answers.end());
            // CLOSED is not a code the server could send, so it leaves the script and is played as
            // a connection fault below. From {CLOSED, 0} only 0 remains; whether or not the broken
            // request uses it up, the repeat gets 0, as an empty script answers the same. This
            // works only with CLOSED in first place.
            script.erase(std::remove(script.begin(), script.end(), CLOSED), script.end());
        }
        if (!c.answers.empty() && c.answers.front() == CLOSED) server.breakNext(testsupport::GameServer::Fault::Close);
        // A successful retry in an earlier case has replaced the play id, and the last check of
        // the loop compares with this one.
        user.setPlayId("play-1");
        // The braces hold the node id, the clear time, the number of misses and the items used,
        // which come back below as node_id, clear_time, num_miss and spend_items.
        StageClosingCall call(*AbstractScene::current(), user, log, c.kind, {"s1", 42, 1, {{"skim", 1}, {"skate", 2}}});
        auto result = call.run();
        const auto confirmed = runToEnd(result);
        ASSERT_TRUE(result.isFulfilled());
        EXPECT_EQ(result.value().outcome, c.outcome);
        EXPECT_EQ(call.attempts(), c.attempts);
        EXPECT_EQ(static_cast<int>(confirmed.size()), c.confirmations);
        EXPECT_EQ(log.outputArray().empty(), c.logCleared);
        const auto bodies = sent(pathOf(c.kind));
        ASSERT_EQ(static_cast<int>(bodies.size()), c.attempts) << "a closed connection's request arrived too";
        EXPECT_EQ(bodies.front()["player"]["node_id"], "s1");
        if (c.kind == Kind::Finish || c.kind == Kind::Again) {
            for (const auto& b : bodies) {
                EXPECT_EQ(b["player"]["clear_time"], 42);
                EXPECT_EQ(b["player"]["num_miss"], 1);
                EXPECT_EQ(b["spend_items"], bodies.front()["spend_items"]);
                EXPECT_EQ(b["log"], bodies.front()["log"]);
            }
        }
        if (c.kind == Kind::Again) {
            // Every attempt of one retry asks for the same new play: the server may have opened it
            // already when the answer went missing.
            for (const auto& b : bodies) EXPECT_EQ(b["player"]["new_play_id"], bodies.front()["player"]["new_play_id"]);
            if (c.outcome == Outcome::Closed) {
                EXPECT_EQ(user.playId(), bodies.front()["player"]["new_play_id"]);
            }
        }
        // Both directions are checked: the id changes when a retry closed the play, and stays
        // "play-1" for the other kinds and for a retry that was declined or given up.
        EXPECT_EQ(user.playId() != "play-1", c.kind == Kind::Again && c.outcome == Outcome::Closed) << "a new play id";
    }
}

TEST_F(StageClosingCallTest, AnAnswerWhoseMessageIsNoTextIsReadByItsCode) {
    server.game().on("api/stage/finish", [](const testsupport::GameServer::Received&) {
        // The message is a number where text is expected. If reading it failed the whole answer, a
        // finish the server had already taken would be sent again.
        return Json{{"result_code", 0}, {"result_message", 5}};
    });
    StageClosingCall call(*AbstractScene::current(), user, log, Kind::Finish, {"s1", 42, 1, {}});
    auto result = call.run();
    const auto confirmed = runToEnd(result);
    ASSERT_TRUE(result.isFulfilled());
    EXPECT_EQ(result.value().outcome, Outcome::Closed);
    EXPECT_EQ(call.attempts(), 1) << "taken, not sent again";
    EXPECT_TRUE(confirmed.empty());
}

TEST_F(StageClosingCallTest, RepeatsSendTheSameCountsAndLogAndRefusedCountsGoAgainAsZeros) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Three attempts: 903 repeats the request unchanged, 710 refuses the counts so that the
        // third goes out with zeros, and 0 closes the play.
        script = {903, 710, 0};
    }
    StageClosingCall call(*AbstractScene::current(), user, log, Kind::Abort, {"s1", 0, 0, {{"skim", 1}, {"cloud", 3}}});
    // Added between construction and run(), so the log must be copied by the constructor; a copy
    // made later would hold three entries, not two.
    log.miss(99, 99);  // after the call was made: not sent
    auto result = call.run();
    runToEnd(result);
    ASSERT_TRUE(result.isFulfilled());
    const auto bodies = sent("api/stage/abort");
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0]["spend_items"], bodies[1]["spend_items"]) << "the same counts after a server fault";
    // The game's names are translated for the server: one skim travels as ITEM_KASHIWA 1, three
    // clouds as ITEM_TSUKIMI 3, and items not used are sent as 0.
    EXPECT_EQ(bodies[0]["spend_items"]["ITEM_KASHIWA"], 1);
    EXPECT_EQ(bodies[0]["spend_items"]["ITEM_TSUKIMI"], 3);
    EXPECT_EQ(bodies[0]["spend_items"]["ITEM_ISOBE"], 0) << "all five counts travel";
    for (const char* key : {"ITEM_KASHIWA", "ITEM_ISOBE", "ITEM_ICE", "ITEM_TSUKIMI", "ITEM_KINAKO"})
        EXPECT_EQ(bodies[2]["spend_items"][key], 0) << key << " after 710";
    // Only the counts are given up after 710; the log still goes out as it was.
    EXPECT_EQ(bodies[0]["log"], bodies[2]["log"]) << "the log as it was when the call began";
    EXPECT_EQ(bodies[0]["log"].size(), 2u);
}

TEST_F(StageClosingCallTest, AnAgainWithoutStaminaGoesAgainOnlyAfterTheOfferSold) {
    for (bool bought : {true, false}) {
        SCOPED_TRACE(bought ? "bought" : "declined");
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Filled anew per round, because the declined round sends one request and leaves the 0
            // unused.
            script = {50, 0};
        }
        server.game().clearRequests();
        int offers = 0;
        // The last argument is the stamina offer, asked after code 50. Its promise tells whether
        // something was bought: true sends the retry again, false ends the call as Declined. Here
        // it is already resolved, so no shop window is needed.
        StageClosingCall call(*AbstractScene::current(), user, log, Kind::Again, {"s1", 10, 0, {}}, [&] {
            ++offers;
            return platform::Promise<bool>::resolved(bought);
        });
        auto result = call.run();
        runToEnd(result);
        ASSERT_TRUE(result.isFulfilled());
        EXPECT_EQ(offers, 1);
        EXPECT_EQ(result.value().outcome, bought ? Outcome::Closed : Outcome::Declined);
        EXPECT_EQ(sent("api/stage/again").size(), bought ? 2u : 1u);
    }
}

TEST_F(StageClosingCallTest, ARetryWhoseAnswerWasLostIsTakenOnItsRepeatAndPaysItsStaminaOnce) {
    testsupport::PlayerServer players(server.game());
    players.update([](testsupport::PlayerServer::Player& p) { p.checkPlays = true; });
    // A real start is needed here, since "play-1" was never opened on this server; the user's play
    // id afterwards is the one the server knows.
    const auto started = user.stage_start("s1");
    frame->loop.advanceWhenIdleUntil([&] { return !started.isPending(); });
    ASSERT_TRUE(started.isFulfilled());
    ASSERT_EQ(started.value()["result_code"], 0);
    // Read after the start, so that what the start itself cost does not count towards the retry.
    const int stamina = players.player().stamina;
    const std::string oldPlay = user.playId();

    // The server takes the retry and opens the new play, but its answer never reaches the game.
    server.breakNext(testsupport::GameServer::Fault::BadJson);
    StageClosingCall call(*AbstractScene::current(), user, log, Kind::Again, {"s1", 42, 1, {{"skim", 1}}});
    auto result = call.run();
    const auto confirmed = runToEnd(result);
    ASSERT_TRUE(result.isFulfilled());
    EXPECT_EQ(result.value().outcome, Outcome::Closed) << result.value().answer.dump();
    EXPECT_EQ(confirmed.size(), 1u) << "the lost answer was confirmed once";
    const auto bodies = sent("api/stage/again");
    ASSERT_EQ(bodies.size(), 2u);
    const std::string newPlay = bodies[0]["player"]["new_play_id"];
    // The repeat must carry the id of the first request. With a fresh one it would ask for another
    // play, although the server has already opened one.
    EXPECT_EQ(bodies[1]["player"]["new_play_id"], newPlay);
    EXPECT_EQ(user.playId(), newPlay) << "the game plays on in the play the server opened";

    auto player = players.player();
    // Two requests arrived, but only one may be charged; paying for both would leave two points
    // less.
    EXPECT_EQ(player.stamina, stamina - 1) << "one retry, one point of stamina";
    EXPECT_EQ(player.items.at("ITEM_KASHIWA"), 0) << "the skim was taken once";
    ASSERT_NE(player.openPlay(), nullptr);
    EXPECT_EQ(player.openPlay()->playId, newPlay);
    const auto* closed = player.findPlay(oldPlay);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->state, rabbitserver::Play::AGAIN);
    // The two entries come from the fixture's constructor; storing the log from both requests
    // would make four.
    EXPECT_EQ(closed->log.size(), 2u) << "the play's log was kept once";
}

}  // namespace
