/*
 * Checks the stamina and ruby gauges against player data pushed in as synced properties, reading
 * their texts, points and buttons and, at the end, their drawn pixels. A test syncs a state into
 * the shared `user`, builds a gauge on it and then steps frames by hand. The state has to be
 * synced before the gauge is built, because a new gauge is expected to show it before any frame.
 * The clock is manual and is stepped by `frames`, so the countdown texts do not depend on how fast
 * the test runs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/UserData.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/runtime/EventLoop.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/RubyGauge.h"
#include "ui/StaminaGauge.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

constexpr double NOW = 1'800'000'000;  // the server's clock, seconds
constexpr int RECOVERY = 300;          // seconds a point

struct StatusBarGaugeTest : ::testing::Test {
    // Declared first, so it is built before the stage and the player data and destroyed after
    // them.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::Snapshot snapshot;  // before the pictures
    testsupport::SampleSystemGroup group;
    testsupport::TouchStage stage;
    std::shared_ptr<UserData> user = std::make_shared<UserData>();

    // The player with that stamina, its maximum 5, the next point `healIn` seconds away.
    void player(int stamina, int healIn = RECOVERY) {
        // The heal time is when the running recovery began, so the next point falls due 300
        // seconds after it. With healIn = 65 it is NOW - 235, and the point comes at NOW + 65. The
        // default of 300 gives NOW itself, a full wait.
        user->syncRemoteProperties({{"server_time", NOW},
                                    {"etc", {{"stamina_shop", {{"recovery_time", RECOVERY}, {"price", 5}}}}},
                                    {"current_stamina", stamina},
                                    {"max_stamina", 5},
                                    {"stamina_heal_time", NOW - (RECOVERY - healIn)}});
    }
    // The display tree's frames follow the loop's, as the game's render step drives them.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the tree, so a gauge stepped in this frame already sees the
            // new time.
            loop.advanceFrames(1);
            stage.tree->nextFrame();
        }
    }
    std::shared_ptr<StaminaGauge> gauge() {
        auto g = std::make_shared<StaminaGauge>(user);
        stage.root->addChild(g);
        frames(1);
        return g;
    }
    static int pointsShown(const StaminaGauge& g) {
        int n = 0;
        // visible() adds 0 or 1, so the sum is the number of lit points.
        for (const auto& p : g.stamina()) n += p->visible();
        return n;
    }
};

TEST_F(StatusBarGaugeTest, PointsTheTextAndThePlusButtonFollowTheStamina) {
    struct Case {
        int stamina;
        int points;
        bool plus;
        const char* text;
    };
    // Below the maximum of 5 the text is the wait and the plus button shows. At 5 the wait reads
    // "0:00". At 7 the points stop at five and the surplus, 7 - 5, becomes "+2".
    const Case cases[] = {{0, 0, true, "5:00"}, {3, 3, true, "5:00"}, {5, 5, false, "0:00"}, {7, 5, false, "+2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamina);
        player(c.stamina);
        auto g = gauge();
        EXPECT_EQ(g->value(), c.stamina);
        EXPECT_EQ(pointsShown(*g), c.points);
        EXPECT_EQ(g->healStaminaButton()->visible(), c.plus);
        EXPECT_EQ(g->text()->text(), c.text);
        g->removeFromParent(true);
    }
}

TEST_F(StatusBarGaugeTest, ANewGaugeShowsItsTextBeforeItsFirstFrame) {
    player(3, 65);
    // This gauge is neither put on the stage nor stepped, so its text and points can only come
    // from its construction.
    StaminaGauge g(user);
    EXPECT_EQ(g.text()->text(), "1:05");
    EXPECT_EQ(pointsShown(g), 3);
}

TEST_F(StatusBarGaugeTest, TheTimeToTheNextPointShowsMinutesAndTwoDigitSeconds) {
    struct Case {
        int healIn;
        const char* text;
    };
    // The cases lie around the change of minute: 60 must roll over to "1:00", and 1 needs its
    // leading zero.
    for (const Case& c : {Case{65, "1:05"}, Case{60, "1:00"}, Case{59, "0:59"}, Case{1, "0:01"}}) {
        SCOPED_TRACE(c.text);
        player(2, c.healIn);
        auto g = gauge();
        EXPECT_EQ(g->text()->text(), c.text);
        g->removeFromParent(true);
    }
}

TEST_F(StatusBarGaugeTest, TheGaugeCountsDownEveryFrameAndTakesThePointWhenItComes) {
    player(4, 2);
    auto g = gauge();
    EXPECT_EQ(g->text()->text(), "0:02");
    // gauge() has already run one frame, so after these 60 a little less than one of the two
    // seconds is left, and a started second still reads as "0:01". The next 60 frames bring the
    // total to 121, just past the moment the point is due.
    frames(60);
    EXPECT_EQ(g->text()->text(), "0:01");
    frames(60);
    EXPECT_EQ(g->value(), 5) << "healed on the player data's clock";
    EXPECT_EQ(pointsShown(*g), 5);
    EXPECT_FALSE(g->healStaminaButton()->visible());
    EXPECT_EQ(g->text()->text(), "0:00");
    // Off the stage it is not stepped.
    player(1);
    g->removeFromParent();
    frames(60);
    // The player data now says 1, but the gauge keeps the 5 of its last step: it takes over new
    // stamina when it is stepped, not when the data changes.
    EXPECT_EQ(g->value(), 5);
    g->dispose();
}

TEST_F(StatusBarGaugeTest, TheRubiesArePaidAndFreeTogetherInPlainDecimal) {
    struct Case {
        std::int64_t paid, free;
        const char* text;
    };
    // The last pair adds up to more than 2147483647, the largest signed 32-bit value, so the sum
    // needs 64 bits.
    for (const Case& c : {Case{0, 0, "0"}, Case{120, 35, "155"}, Case{2147483647, 10, "2147483657"}}) {
        SCOPED_TRACE(c.text);
        user->syncRemoteProperties({{"vmoney", c.paid}, {"fvmoney", c.free}});
        RubyGauge g(*user);
        EXPECT_EQ(g.text()->text(), c.text);
        EXPECT_NE(g.addTokenButton(), nullptr);
    }
}

// Both gauges at their places on a 714-wide view: low stamina counting down, and the rubies.
TEST_F(StatusBarGaugeTest, TheGaugesDraw) {
    stage.root->addChild(std::make_shared<platform::Quad>(714, 1280, 0x88CC88));
    player(3, 65);
    user->syncRemoteProperties({{"vmoney", 1200}, {"fvmoney", 34}});
    auto s = gauge();
    s->setPosition(10, 18);
    auto r = std::make_shared<RubyGauge>(*user);
    r->setPosition(474, 30);
    stage.root->addChild(r);
    auto picture = snapshot.take(*stage.root, "status-bar-gauges.png");
    // Three points lit, the fourth's place shows the gauge's dark ground.
    const auto lit = s->stamina()[2]->getBounds(stage.root.get());
    const auto dark = s->stamina()[3]->getBounds(stage.root.get());
    // Bits 16 to 23 are the red channel. The backdrop 0x88CC88 has red 0x88, between the limits
    // 0x80 and 0xC0, so bare backdrop would fail the lit check as well as the dark one.
    EXPECT_GT((snapshot.at(picture, lit.x + lit.width / 2, lit.y + lit.height / 2) >> 16) & 0xFF, 0xC0u) << "a pink point";
    EXPECT_LT((snapshot.at(picture, dark.x + dark.width / 2, dark.y + dark.height / 2) >> 16) & 0xFF, 0x80u);
    EXPECT_EQ(s->text()->text(), "1:05");
    EXPECT_EQ(r->text()->text(), "1234");
}

}  // namespace
