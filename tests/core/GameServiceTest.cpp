/*
 * Tests how the game service turns stage records and a star total into earned achievements, and
 * how it reconciles them with a platform service. The fixture builds a three-area stage tree and
 * message texts, then hands the service a scripted extension that logs each request in `calls` and
 * replies only when the test tells it to. The usual path is to start a request, script the answer,
 * drain the manual event loop, then inspect the promise. The service, stage tree, locales and
 * settings are reached through static calls, so set-up order matters.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/AchievementID.h"
#include "core/GameService.h"
#include "data/GameNodeRecordData.h"
#include "data/NodeRecordSource.h"
#include "locales/Locales.h"
#include "platform/files/Settings.h"
#include "platform/native/ScriptedGameServiceExtension.h"
#include "stage/StageTree.h"
#include "support/stagetree/StageTreeGenerator.h"

namespace {

using platform::EventLoop;
using platform::ScriptedGameServiceExtension;
using rabbit::AchievementID;
using rabbit::GameService;
using List = std::vector<std::string>;

// Stage records of a test player: the listed stages cleared, the perfect ones with every star.
class Records : public rabbit::NodeRecordSource {
public:
    std::set<std::string> cleared, perfect;
    // A perfect stage counts as cleared even when it is missing from `cleared`, so a test may fill
    // `perfect` alone. An id in neither set still yields a record, an uncleared one, never null.
    std::shared_ptr<const rabbit::NodeRecordData> getRecord(const std::string& id) const override {
        bool p = perfect.count(id) > 0;
        return std::make_shared<rabbit::GameNodeRecordData>(p || cleared.count(id) > 0, 30.0, 0, p, p);
    }
};

// Both bounds are inclusive: `stages('a', 1, 3)` gives a1, a2 and a3. The set is empty when `from`
// exceeds `to`.
std::set<std::string> stages(char area, int from, int to) {
    std::set<std::string> out;
    for (int i = from; i <= to; ++i) out.insert(std::string(1, area) + std::to_string(i));
    return out;
}

class GameServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // AREA1 ends at a12, AREA2 at b4, AREA3 at c2; each area goes on from the end of the last.
        rabbit::StageTree::init(testsupport::StageTreeGenerator::build(
            "AREA1: a1 > a2 > a3 > a4 > a5 > a6 > a7 > a8 > a9 > a10 > a11 > a12\n"
            "AREA2 after AREA1: ^a12 > b1 > b2 > b3 > b4\n"
            "AREA3 after AREA2: ^b4 > c1 > c2\n"));
        // `$0` marks where the error id goes; the failure tests compare against these exact texts.
        rabbit::Locales::load(
            "<locale><terms/><messages>"
            "<string name=\"unsupport_platform\">unsupported</string>"
            "<string name=\"connect_failure\">connect failed ($0)</string>"
            "<string name=\"google_sign_in_failed\">sign-in failed ($0)</string>"
            "</messages></locale>");
    }
    void TearDown() override {
        // Settings outlive a fixture, so an id mapping set by one test would otherwise carry over
        // into the next.
        platform::Settings::reset();
    }
    // Ownership of the extension moves into the service, so the raw pointer is taken before the
    // move and the returned reference must not be used once the service has let go of it.
    // `signedIn` is set first so that the service finds it in place during initialization.
    ScriptedGameServiceExtension& start(bool supported = true, bool signedIn = true) {
        auto ext = std::make_unique<ScriptedGameServiceExtension>(supported);
        auto* raw = ext.get();
        raw->signedIn = signedIn;
        GameService::initialize(std::move(ext));
        return *raw;
    }

    EventLoop loop{EventLoop::ClockMode::Manual};
    Records records;
};

// Each case sits on or just beside a threshold. With 29 stars and 9 perfect stages only the
// ten-clear achievement is earned, while exactly 80 stars earns both the 30 and 80 ones. An area
// counts once its last stage is reachable: clearing a11 opens a12, which need not be cleared
// itself.
TEST_F(GameServiceTest, RefreshEarnsEveryInclusiveThresholdInTableOrder) {
    start();
    struct Case {
        const char* what;
        std::set<std::string> cleared, perfect;
        int stars;
        List expected;
    } cases[] = {
        {"10 cleared, 29 stars, 9 perfect", stages('a', 1, 10), stages('a', 1, 9), 29, {"STAGE_CLEAR_10"}},
        {"exactly 300 stars", {}, {}, 300, {"GET_STAR_30", "GET_STAR_80", "GET_STAR_150", "GET_STAR_300"}},
        {"10 perfect, AREA1 end reachable", stages('a', 1, 11), stages('a', 1, 10), 80,
         {"STAGE_CLEAR_10", "GET_STAR_30", "GET_STAR_80", "STAGE_PERFECT_10", "AREA_CLEAR_1"}},
        {"AREA1 and AREA2 ends reachable", {}, [] {
             // Fifteen perfect stages with `cleared` left empty: b3 opens b4, the end of AREA2,
             // and the perfect records also satisfy the ten-clear threshold.
             auto s = stages('a', 1, 12);
             s.merge(stages('b', 1, 3));
             return s;
         }(), 0, {"STAGE_CLEAR_10", "STAGE_PERFECT_10", "AREA_CLEAR_1", "AREA_CLEAR_2"}},
    };
    // All cases share one service, so the exact comparison also shows that each refresh replaces
    // the previous result: STAGE_CLEAR_10 from the first case must be gone in the second.
    for (auto& c : cases) {
        records.cleared = c.cleared;
        records.perfect = c.perfect;
        GameService::service()->refresh(records, c.stars);
        EXPECT_EQ(GameService::service()->completedAchievements(), c.expected) << c.what;
    }
    // Everything cleared but c2 keeps AREA3's end reachable as well.
    auto all = stages('a', 1, 12);
    all.merge(stages('b', 1, 4));
    all.insert("c1");
    records.cleared = all;
    records.perfect.clear();
    GameService::service()->refresh(records, 0);
    auto& got = GameService::service()->completedAchievements();
    // Only the tail is compared, since the area achievements come last in table order.
    EXPECT_EQ(List(got.end() - 3, got.end()), (List{"AREA_CLEAR_1", "AREA_CLEAR_2", "AREA_CLEAR_3"}));
}

// The setting maps GET_STAR_30 to the service's own id, which must be used both to match the
// loaded list and to unlock. Achievements without a mapping go by their own names.
TEST_F(GameServiceTest, SynchronizeUnlocksOnlyWhatTheServiceLacksOneAfterAnother) {
    platform::Settings::set("ACHIEVEMENT_GET_STAR_30", "svc_star30");
    auto& ext = start();
    EXPECT_EQ(ext.calls, List{"create:00"});
    records.cleared = stages('a', 1, 10);
    auto sync = GameService::service()->synchronize(records, 80);  // clear 10, stars 30 and 80
    EXPECT_EQ(ext.calls.back(), "load");
    // Completed, listed but locked, not listed at all.
    ext.answerLoad({{"STAGE_CLEAR_10", 0}, {"svc_star30", 1}});
    loop.drain();
    EXPECT_EQ(ext.calls.back(), "unlock:svc_star30");
    EXPECT_EQ(ext.calls.size(), 3u);  // the second unlock waits for the first
    ext.answerUnlock();
    loop.drain();
    EXPECT_EQ(ext.calls.back(), "unlock:GET_STAR_80");
    EXPECT_TRUE(sync.isPending());
    ext.answerUnlock();
    loop.drain();
    ASSERT_TRUE(sync.isFulfilled());
    EXPECT_EQ(sync.value(), "");
    // Listeners left behind would react to the notices of a later unlock.
    EXPECT_EQ(ext.listenerCount(ScriptedGameServiceExtension::UNLOCK_SUCCEEDED), 0u);
    EXPECT_EQ(ext.listenerCount(ScriptedGameServiceExtension::UNLOCK_FAILED), 0u);
}

// No stage is cleared here, so 80 stars earn just GET_STAR_30 and GET_STAR_80. Failing the first
// must reject the whole synchronization with that error's code and leave the second unrequested.
TEST_F(GameServiceTest, SynchronizeStopsAtTheFirstFailureAndSendsNothingWhenAllIsListed) {
    auto& ext = start();
    auto sync = GameService::service()->synchronize(records, 80);
    ext.answerLoad({});
    loop.drain();
    ext.failUnlock("network", 7);
    loop.drain();
    ASSERT_TRUE(sync.isRejected());
    EXPECT_EQ(sync.error().code(), 7);
    EXPECT_EQ(std::count(ext.calls.begin(), ext.calls.end(), "unlock:GET_STAR_80"), 0);

    auto failedLoad = GameService::service()->synchronize(records, 80);
    ext.failLoad("no network", 3);
    loop.drain();
    ASSERT_TRUE(failedLoad.isRejected());
    EXPECT_EQ(failedLoad.error().message(), "no network");

    // Emptying the log lets the final check prove that a load was the sole request: 30 stars earn
    // one achievement, already listed as completed.
    ext.calls.clear();
    auto nothing = GameService::service()->synchronize(records, 30);
    ext.answerLoad({{"GET_STAR_30", 0}});
    loop.drain();
    ASSERT_TRUE(nothing.isFulfilled());
    EXPECT_EQ(ext.calls, List{"load"});
}

// Synchronizing is fulfilled with the message as its value, whereas the other requests are
// rejected. The two rounds differ in the log: a supported extension is still created, an
// unsupported one receives no call.
TEST_F(GameServiceTest, WithoutAServiceOrASignedInPlayerNothingIsAskedAndAnswersComeLater) {
    for (bool supported : {false, true}) {
        auto& ext = start(supported, /*signedIn=*/false);
        auto* s = GameService::service();
        EXPECT_FALSE(s->isReady());
        auto sync = s->synchronize(records, 300);
        auto show = s->showAchievements();
        auto load = s->loadAchievementProgress();
        auto unlock = s->reportAchievement("x");
        auto reset = s->resetAchievements();
        s->titleAnimationAchievement(AchievementID::USAGI_TURN);
        loop.drain();
        ASSERT_TRUE(sync.isFulfilled());
        EXPECT_EQ(sync.value(), "unsupported");
        for (auto* p : {&show, &unlock, &reset}) {
            ASSERT_TRUE(p->isRejected());
            EXPECT_EQ(p->error().message(), "unsupported");
        }
        EXPECT_TRUE(load.isRejected());
        EXPECT_EQ(ext.calls, supported ? List{"create:00"} : List{});
        EXPECT_EQ(loop.uncaughtErrorCount(), 0u);  // the title achievement's rejection is dropped
        if (!supported) {
            EXPECT_THROW(s->signOut(), platform::Error);
            bool failed = false;
            // The handler is attached before the loop runs, so it can tell a deferred rejection
            // from an immediate one.
            s->signIn().otherwise([&](const platform::Error&) { failed = true; });
            EXPECT_FALSE(failed);  // never at once
            loop.drain();
            EXPECT_TRUE(failed);
        }
        GameService::shutdown();
    }
}

// Id 10002 selects the connection text and 4 the general sign-in text. Both keep the id as error
// code, and a failed attempt does not block the next.
TEST_F(GameServiceTest, SignInFailuresCarryTheirIdInTheRightText) {
    auto& ext = start(true, false);
    auto* s = GameService::service();
    struct Case {
        int id;
        const char* text;
    } cases[] = {{10002, "connect failed (10002)"}, {4, "sign-in failed (4)"}};
    for (auto& c : cases) {
        auto p = s->signIn();
        ext.failSignIn(c.id);
        loop.drain();
        ASSERT_TRUE(p.isRejected());
        EXPECT_EQ(p.error().message(), c.text);
        EXPECT_EQ(p.error().code(), c.id);
    }
    auto ok = s->signIn();
    auto twice = s->signIn();  // would settle on the same notice: refused instead
    ext.answerSignIn();
    loop.drain();
    EXPECT_TRUE(ok.isFulfilled());
    EXPECT_TRUE(twice.isRejected());
    EXPECT_TRUE(s->isSignedIn());
    EXPECT_EQ(s->currentPlayerId(), std::optional<std::string>("player-1"));

    auto view = s->showAchievements();
    EXPECT_EQ(ext.calls.back(), "show");
    // Draining before the dismissal shows that opening the view is not enough to settle the
    // promise.
    loop.drain();
    EXPECT_TRUE(view.isPending());
    ext.answerViewDismissed();
    loop.drain();
    EXPECT_TRUE(view.isFulfilled());

    auto progress = s->loadAchievementProgress();
    // Status 0 reads as completed; 2, like any entry still locked, does not.
    ext.answerLoad({{"a", 0}, {"b", 2}});
    loop.drain();
    ASSERT_TRUE(progress.isFulfilled());
    ASSERT_EQ(progress.value().size(), 2u);
    EXPECT_TRUE(progress.value()[0].completed);
    EXPECT_FALSE(progress.value()[1].completed);

    s->signOut();
    EXPECT_FALSE(s->isSignedIn());
}

}  // namespace
