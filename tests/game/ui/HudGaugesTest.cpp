// The stage screen's HUD gauges with the sample content's pictures: the lives row, the progress
// meter, the ice gauge's quarters and the tutorial hand's loop, fades and sparks; a picture of
// all four is written to screenshots/hud-gauges.png.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "display/CustomBlendMode.h"
#include "game/ui/IceGauge.h"
#include "game/ui/LevelProgressMeter.h"
#include "game/ui/Lives.h"
#include "game/ui/TutorialCursor.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "ui/design/DesignedSprite.h"
#include "support/assets/SampleContent.h"
#include "support/kit/Snapshot.h"

namespace rabbit {
namespace {

// Radians in one degree. The tables below give angles in degrees, while rotation() is in radians:
// 45 * DEG is pi / 4.
constexpr double DEG = std::numbers::pi / 180;

// Fills the shared asset holders before a test body builds its first gauge, and moves time by
// hand, so a tween can be read at a chosen moment.
class HudGaugesTest : public ::testing::Test {
protected:
    HudGaugesTest() {
        CustomBlendMode::registerAll();
        SystemAssets::assets = content.load({}, {"DESIGN_UI", "SHEET_HUD", "SHEET_ITEM_ICON"});
        GameAssets::assets = content.load({}, {"SHEET_GAME_HUD"});
    }
    // The holders are static and outlive the fixture, so they are emptied here to keep one test's
    // assets out of the next. This body runs before the members are destroyed, so the loop and the
    // content still exist when the references are dropped.
    ~HudGaugesTest() override {
        SystemAssets::assets.reset();
        GameAssets::assets.reset();
    }
    void seconds(double s) { loop.advance(s * 1000); }

    // The loop must stay declared before the clock and the content: both are built from it, and
    // members are destroyed in reverse order, so it goes last.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock{loop};
    testsupport::Snapshot snapshot{platform::Rectangle(0, 0, 714, 640), 0.5};
    testsupport::SampleContent content{loop};
};

TEST_F(HudGaugesTest, LivesShowTheFirstNIconsAsLeftAndTheRestAsLost) {
    struct Case {
        int value;
        std::vector<int> frames;
    };
    // Icon i shows frame 0 while i is below the value and frame 1 otherwise, so 1 gives {0, 1, 1}.
    // The step from 1 to 2 also checks that a lost icon turns back. The values -2 and 5 lie
    // outside the row and must show it all lost or all left.
    const Case cases[] = {{3, {0, 0, 0}}, {1, {0, 1, 1}}, {2, {0, 0, 1}}, {0, {1, 1, 1}}, {-2, {1, 1, 1}}, {5, {0, 0, 0}}};
    Lives lives(3);
    ASSERT_EQ(lives.icons().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(lives.icons()[i]->x(), 90.0 * static_cast<double>(i));
        EXPECT_EQ(lives.icons()[i]->numFrames(), 2) << "the sample icon has both frames";
    }
    EXPECT_EQ(lives.value(), 3);
    for (const auto& c : cases) {
        lives.setValue(c.value);
        // The value comes back as it was set, even -2 or 5; only the icons are bound to the row.
        EXPECT_EQ(lives.value(), c.value);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(lives.icons()[i]->currentFrame(), c.frames[i]) << "value " << c.value << " icon " << i;
    }
}

TEST_F(HudGaugesTest, TheProgressMeterPutsItsMarkerAlongTheTrackAndHoldsItAtTheEnds) {
    LevelProgressMeter meter;
    ASSERT_EQ(meter.numChildren(), 14) << "13 track pictures and the marker";
    EXPECT_DOUBLE_EQ(meter.getChildAt(0)->y(), 0) << "the goal on top";
    // Twelve pictures at an even pitch of 30 put index 11 at 330. One more pitch and the extra 17
    // give the start's 377.
    EXPECT_DOUBLE_EQ(meter.getChildAt(11)->y(), 330);
    EXPECT_DOUBLE_EQ(meter.getChildAt(12)->y(), 377) << "the start a further 17 down";
    EXPECT_EQ(meter.getChildAt(13), meter.currentPositionMarker()) << "the marker over the track";
    // The marker stands at 377 * (1 - progress), with progress held between 0 and 1: 0.25 gives
    // 282.75, -0.2 stays at the start and 1.3 at the goal.
    const std::pair<double, double> cases[] = {{0, 377}, {-0.2, 377}, {0.5, 188.5}, {0.25, 282.75}, {1, 0}, {1.3, 0}};
    for (auto [value, y] : cases) {
        meter.progress(value);
        EXPECT_DOUBLE_EQ(meter.currentPositionMarker()->y(), y) << "progress " << value;
    }
}

TEST_F(HudGaugesTest, TheIceGaugeLeavesTheQuartersAtRestTurnsTheCurrentOneAndCoversTheLast) {
    struct Case {
        double rate;
        // Per quarter 1 to 4: shown, and its angle in degrees when shown.
        std::array<bool, 4> shown;
        std::array<double, 4> angle;
        // The cover lies at -180°, the place of the fourth quarter. At rate 0 the first quarter is
        // turned back to just that place, so the cover is needed to hide it while the first
        // quarter is the current one.
        bool cover;
    };
    // The current quarter stands at rate * 360 - 180 degrees: 0.125 gives -135, 0.625 gives 45 and
    // 0.9 gives 144. Quarters already passed rest at -90, 0 and 90. At 0.5 the third is shown at
    // 0, exactly over the second, so it adds nothing to see yet.
    const Case cases[] = {
        {0, {true, false, false, false}, {-180, 0, 0, 0}, true},
        {0.125, {true, false, false, false}, {-135, 0, 0, 0}, true},
        {0.5, {true, true, true, false}, {-90, 0, 0, 0}, false},
        {0.625, {true, true, true, false}, {-90, 0, 45, 0}, false},
        {0.9, {true, true, true, true}, {-90, 0, 90, 144}, false},
        {1, {true, true, true, true}, {-90, 0, 90, 180}, false},
    };
    IceGauge gauge;
    ASSERT_EQ(gauge.gauges().size(), 4u);
    EXPECT_NEAR(gauge.gaugeDarkLast()->rotation(), -std::numbers::pi, 1e-9) << "the cover turned to -180°";
    EXPECT_TRUE(gauge.gaugeDarkLast()->visible()) << "built empty";
    for (const auto& c : cases) {
        gauge.setRateValue(c.rate);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(gauge.gauges()[i]->visible(), c.shown[i]) << "rate " << c.rate << " quarter " << i + 1;
            if (c.shown[i]) {
                EXPECT_NEAR(gauge.gauges()[i]->rotation(), c.angle[i] * DEG, 1e-9) << "rate " << c.rate << " quarter " << i + 1;
            }
        }
        EXPECT_EQ(gauge.gaugeDarkLast()->visible(), c.cover) << "rate " << c.rate;
    }
    // The dark quarters stay at their rest angles.
    auto parts = std::dynamic_pointer_cast<DesignedSprite>(gauge.contents()->part(IceGauge::SPRITE_GAUGE));
    // The cast gives null if the part is of another type, and the loop below dereferences it.
    ASSERT_NE(parts, nullptr);
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(parts->part("gaugeDark" + std::to_string(k))->rotation(), (k - 2) * 90 * DEG, 1e-9);
}

// The checks follow one pass on a running clock: in by 0.5 s, pressed at 0.7, sparks gone by 1.2,
// dragged down by 1.55, faded by 1.75 and starting over by 1.77. Changing one wait shifts every
// check after it.
TEST_F(HudGaugesTest, TheTutorialHandComesInPressesWithNineSparksDragsDownAndStartsOver) {
    auto root = std::make_shared<platform::Sprite>();
    auto cursor = std::make_shared<TutorialCursor>(300);
    root->addChild(cursor);
    auto& hand = *cursor->hand();
    EXPECT_FALSE(cursor->touchable());
    EXPECT_DOUBLE_EQ(hand.x(), 60);
    EXPECT_DOUBLE_EQ(hand.y(), 55);
    EXPECT_DOUBLE_EQ(hand.alpha(), 0);
    seconds(0.5);
    // Frames fall every 1/60 s, so values stand within a frame's worth of their targets.
    EXPECT_NEAR(hand.x(), 0, 0.05);
    EXPECT_NEAR(hand.y(), -5, 0.05);
    EXPECT_NEAR(hand.alpha(), 1, 1e-3);
    EXPECT_EQ(cursor->numChildren(), 1) << "no sparks before the press";
    seconds(0.2);
    EXPECT_DOUBLE_EQ(hand.y(), 2) << "the press";
    ASSERT_EQ(cursor->numChildren(), 10) << "nine sparks under the hand";
    // The sparks go in below the hand, so the hand moves from index 0 to index 9 and is drawn over
    // them.
    EXPECT_EQ(cursor->getChildAt(9).get(), &hand);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(cursor->getChildAt(i)->blendMode(), CustomBlendMode::CUSTOM_ADD);
    // The shared pointer keeps the spark alive after the cursor has dropped it, so its final
    // position can still be read below.
    auto spark = cursor->getChildAt(2);
    seconds(0.05);
    EXPECT_DOUBLE_EQ(hand.y(), 0);
    seconds(0.45);
    // The third spark (90°) has flown 80 down and faded; the sparks are gone.
    EXPECT_NEAR(spark->x(), 0, 1e-6);
    EXPECT_NEAR(spark->y(), 80, 1e-6);
    EXPECT_EQ(cursor->numChildren(), 1);
    seconds(0.6 - 0.25);
    EXPECT_NEAR(hand.y(), 300, 0.05) << "dragged down by the length";
    seconds(0.2);
    EXPECT_NEAR(hand.alpha(), 0, 1e-2);
    seconds(0.02);
    // The hand starts a pass at x = 60 and has drawn in to 0 by 0.5 s, so an x above 50 can only
    // mean that a new pass has just begun.
    EXPECT_GT(hand.x(), 50) << "the next pass comes in again";
    cursor->dispose();
}

TEST_F(HudGaugesTest, HideThenShowFinishesTheFirstFadeAndRunsTheSecondInFull) {
    auto root = std::make_shared<platform::Sprite>();
    auto cursor = std::make_shared<TutorialCursor>();
    root->addChild(cursor);
    cursor->hide();
    seconds(0.1);
    EXPECT_GT(cursor->alpha(), 0);
    EXPECT_LT(cursor->alpha(), 1);
    cursor->show();
    // The show begins from 0 and not from the half-faded value, so it needs its full 0.2 s: partly
    // visible after 0.1 s and at 1 after another 0.1.
    EXPECT_DOUBLE_EQ(cursor->alpha(), 0) << "the hide jumped to its end";
    seconds(0.1);
    EXPECT_GT(cursor->alpha(), 0);
    EXPECT_LT(cursor->alpha(), 1) << "the show runs its own 0.2 s";
    seconds(0.1);
    EXPECT_DOUBLE_EQ(cursor->alpha(), 1);

    // The cursor leaves its parent only when the fade is over, between 0.3 and 0.4 s. The test's
    // own pointer keeps it alive after that, so its parent and loop can still be asked.
    cursor->fadeOutAndVanish();
    seconds(0.3);
    EXPECT_EQ(cursor->parent(), root.get());
    seconds(0.1);
    EXPECT_EQ(cursor->parent(), nullptr) << "gone after 0.4 s";
    EXPECT_FALSE(cursor->loopTween().isPlaying()) << "and its loop stopped";
}

TEST_F(HudGaugesTest, TheGaugesAreDrawnWithTheSamplePictures) {
    auto root = std::make_shared<platform::Sprite>();
    auto lives = std::make_shared<Lives>(3);
    lives->setValue(2);
    lives->setPosition(60, 560);
    auto meter = std::make_shared<LevelProgressMeter>();
    meter->setPosition(640, 160);
    meter->progress(0.4);
    auto gauge = std::make_shared<IceGauge>();
    gauge->setPosition(200, 300);
    gauge->setRateValue(0.625);
    auto empty = std::make_shared<IceGauge>();
    empty->setPosition(420, 300);
    empty->setRateValue(0.1);
    auto cursor = std::make_shared<TutorialCursor>();
    cursor->setPosition(357, 80);
    for (auto o : std::vector<std::shared_ptr<platform::DisplayObject>>{lives, meter, gauge, empty, cursor}) root->addChild(o);
    // The press comes at 0.7 s, so 0.02 s later the picture catches the hand with its sparks.
    seconds(0.72);
    auto picture = snapshot.take(*root, "hud-gauges.png");
    // The lost life is grey, the others white; the gauge's lit quarter blue, its gone one dark.
    const unsigned lost = snapshot.at(picture, 240, 566);
    const unsigned left = snapshot.at(picture, 60, 566);
    // The low byte is blue. White and grey have equal channels, so this one byte is enough to tell
    // them apart.
    EXPECT_GT(left & 0xFF, 0xE0) << std::hex << left;
    EXPECT_LT(lost & 0xFF, 0xC0) << std::hex << lost;
    // The gauge is centred on (200, 300), so this point lies 30 right and 30 up, in the top-right
    // quarter. The next one is its mirror on the left, which the rate of 0.625 has not reached.
    const unsigned lit = snapshot.at(picture, 230, 270);
    const unsigned dark = snapshot.at(picture, 170, 270);
    EXPECT_GT(lit & 0xFF, (lit >> 16) & 0xFF) << "a lit quarter is blue " << std::hex << lit;
    EXPECT_LT(dark & 0xFF, 0x80) << "the top-left quarter is dark " << std::hex << dark;
    cursor->dispose();
}

}  // namespace
}  // namespace rabbit
