// The stage screen's HUD built by itself on the program's frame with the sample system group:
// its layout in the view, its taps, the timer's text, the item slot's dressing, the icons of the
// items in hand with the balloon's landing, and the tutorial hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ComponentID.h"
#include "core/AppInfo.h"
#include "game/ui/IceGauge.h"
#include "game/ui/LevelProgressMeter.h"
#include "game/ui/Lives.h"
#include "game/ui/TutorialCursor.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "scene/stage/StageHud.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/kit/Snapshot.h"
#include "support/kit/SampleGameGroup.h"
#include "support/kit/SampleStage.h"
#include "support/kit/SampleSystemGroup.h"
#include "ui/controll/ClipButton.h"
#include "ui/controll/SimpleButtonController.h"
#include "ui/design/DesignedSprite.h"

using namespace rabbit;

namespace {

// Members are built from top to bottom and destroyed in reverse, so the frame and both sample
// groups stand before hud is made and outlive it; keep hud last. Its two callbacks hold this
// fixture and only count, which lets a test see which button was heard. GoogleTest makes a new
// fixture for each test, so the counters start at zero and no icon or hand is left over from the
// test before.
struct StageHudTest : ::testing::Test {
    testsupport::FrameFixture frame{357, 640};
    testsupport::SampleSystemGroup group{testsupport::stageScreenAssets()};
    // The tutorial hand's pictures are the game group's.
    testsupport::SampleGameGroup game{{"SHEET_GAME_HUD"}};
    int itemTaps = 0, pauseTaps = 0;
    StageHud hud{AppInfo::view(), [this] { ++itemTaps; }, [this] { ++pauseTaps; }};

    void frames(int n) { frame.loop.advanceFrames(static_cast<std::uint64_t>(n)); }
    // The cast gives null both when no icon is up and when the icon is not a DesignedSprite, such
    // as the skate's gauge may be, so a wrong icon shows up as a failed comparison with "" and not
    // as a crash.
    std::string iconName() const {
        auto icon = std::dynamic_pointer_cast<DesignedSprite>(hud.itemIcon());
        return icon ? icon->componentName() : "";
    }
    // The item id a tap on the icon carries, or "" when no tap is taken.
    std::string tapItem() const {
        if (!hud.itemIconController()) return "";
        // The pointer form of any_cast gives null when the event data holds another type, where
        // the reference form would throw. A controller without the expected JSON therefore reads
        // as "".
        const auto* data = std::any_cast<nlohmann::json>(&hud.itemIconController()->eventData);
        return data ? (*data)[StageHud::ICON_ITEM_ID].get<std::string>() : "";
    }
};

TEST_F(StageHudTest, ItLaysItselfOutForTheViewInItsDrawingOrderAndWaitsTransparent) {
    const auto& layer = *hud.layer();
    // Listed from back to front: a higher child index is drawn later, so each entry must have a
    // greater index than the one before it. The item button is missing here because it hangs in
    // the slot and not on the layer, which is checked after the loop.
    const std::vector<const platform::DisplayObject*> order{hud.itemSlot().get(), hud.forbiddenMark().get(), hud.pauseButton().get(),
                                                            hud.lives().get(),    hud.meter().get(),         hud.timerText().get()};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->parent(), &layer) << i;
        if (i > 0) {
            EXPECT_LT(layer.getChildIndex(order[i - 1]), layer.getChildIndex(order[i])) << i;
        }
    }
    EXPECT_EQ(hud.itemButton()->parent(), hud.itemSlot().get());
    EXPECT_FALSE(hud.lives()->touchable());
    EXPECT_FALSE(hud.timerText()->touchable());
    EXPECT_DOUBLE_EQ(layer.alpha(), 0) << "the scene fades it in";
    EXPECT_EQ(hud.lives()->value(), StageHud::MAX_LIVES);

    // Places in the 714-wide view.
    struct Place {
        const char* what;
        const platform::DisplayObject* object;
        double x, y;
    };
    // The view is twice as wide as the 357-wide frame. Right-hand pieces keep near its edge: the
    // pause button at 634 stands 80 from it, the meter at 644 stands 70. The slot and the mark
    // share one place, so the mark, later in the drawing order, lies over the slot.
    const Place places[] = {{"lives", hud.lives().get(), 60, 1230},       {"meter", hud.meter().get(), 644, 190},
                            {"slot", hud.itemSlot().get(), 624, 1190},    {"mark", hud.forbiddenMark().get(), 624, 1190},
                            {"pause", hud.pauseButton().get(), 634, 70}, {"timer", hud.timerText().get(), 100, 20}};
    for (const auto& p : places) {
        EXPECT_DOUBLE_EQ(p.object->x(), p.x) << p.what;
        EXPECT_DOUBLE_EQ(p.object->y(), p.y) << p.what;
    }
}

TEST_F(StageHudTest, TheButtonsCallTheirOwnTaps) {
    // The event goes straight to the button, with no touch on the screen. Both counters are read
    // after each event, so callbacks handed over in the wrong order would show as 0 and 1 here in
    // place of 1 and 0.
    hud.itemButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    EXPECT_EQ(itemTaps, 1);
    EXPECT_EQ(pauseTaps, 0);
    hud.pauseButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    EXPECT_EQ(itemTaps, 1);
    EXPECT_EQ(pauseTaps, 1);
}

TEST_F(StageHudTest, TheTimerShowsWholeSecondsUpTo9959AndTheTargetTimeOnlyWhenThereIsOne) {
    struct Case {
        double seconds;
        std::optional<double> target;
        const char* text;
    };
    // Fractions are cut off and not rounded: 61.9 counts as 61 seconds and reads 1:01, 125.5 as
    // 125, which is 2 minutes and 5 seconds. The longest time is 99 * 60 + 59 = 5999 seconds;
    // 86400 and 7200 both lie beyond it and stop at 99:59. Without a target the slash goes too.
    const Case cases[] = {{0, std::nullopt, "0:00"},           {0, 55, "0:00 / 0:55"},
                          {61.9, std::nullopt, "1:01"},        {125.5, 55.7, "2:05 / 0:55"},
                          {5999.5, 5999, "99:59 / 99:59"},     {86400, 7200, "99:59 / 99:59"}};
    for (const auto& c : cases) {
        hud.showTime(c.seconds, c.target);
        EXPECT_EQ(hud.timerText()->text(), c.text) << c.seconds;
    }
}

// The timer drawn in its panel: the text's dark pixels lie inside the frame right of the clock
// and as far from its left as from its right, and as far from its top as from its bottom.
struct StageHudTimerPicture : ::testing::Test {
    // The panel's corner of the view at one pixel a unit; made before the pictures.
    testsupport::Snapshot snapshot{platform::Rectangle(0, 0, 400, 140), 1};
    testsupport::FrameFixture frame{357, 640};
    testsupport::SampleSystemGroup group{testsupport::stageScreenAssets()};
    StageHud hud{AppInfo::view(), [] {}, [] {}};
};

TEST_F(StageHudTimerPicture, TheTextIsCentredInItsFrameAtEveryLengthUpToTheLongest) {
    // The layer starts at alpha 0 and waits for the scene to fade it in; without this the pictures
    // would hold no text to measure.
    hud.layer()->setAlpha(1);
    const double frameLeft = StageHud::TIMER_PANEL_LEFT + StageHud::TIMER_TEXT_INSET;
    // This is the first coordinate past the frame, so the last pixel inside it is frameRight - 1.
    // The snapshot draws one pixel a unit, which lets these view coordinates be compared with
    // pixel columns and rows directly.
    const double frameRight = StageHud::TIMER_PANEL_LEFT + hud.timerPanel()->width() - StageHud::TIMER_TEXT_END;
    const double frameTop = StageHud::TIMER_PANEL_Y, frameBottom = frameTop + hud.timerPanel()->height();
    struct Case {
        double seconds;
        std::optional<double> target;
    };
    // From the shortest text, 0:00, to the longest, 99:59 / 99:59. The last case is far above the
    // limit and must still be centred like the capped text it turns into. The whole seconds name
    // the picture, so they have to differ from case to case.
    const Case cases[] = {{0, std::nullopt}, {49, 65}, {599, 599}, {5999, 5999}, {1e7, 1e7}};
    for (const auto& c : cases) {
        hud.showTime(c.seconds, c.target);
        SCOPED_TRACE(hud.timerText()->text());
        const std::string name = "stage-hud-timer-" + std::to_string(static_cast<long long>(c.seconds)) + ".png";
        const auto picture = snapshot.take(*hud.layer(), name);
        // The text's colour, darker than the panel's cream and border. The scan starts just right
        // of the clock, whose rim meets the frame's left, and ends just before the panel's border.
        const int scanLeft = static_cast<int>(frameLeft) + 4, scanRight = static_cast<int>(frameRight) + 3;
        // The bounds start inside out, the low ones above any pixel of the 400 by 140 picture and
        // the high ones at -1. The first matching pixel sets all four, and when none matches right
        // stays -1, which the assertion after the scan catches.
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = scanLeft; x < scanRight; ++x) {
                const unsigned p = picture.getPixel32(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // The three channel differences are added up, and up to 60 in all still counts as
                // text, which lets in the softened edges of the letters. The text colour is 93,
                // 76, 55; a pixel of 113, 96, 75 is off by 20 three times, just 60, and is kept.
                if (std::abs(r - 0x5D) + std::abs(g - 0x4C) + std::abs(b - 0x37) > 60) continue;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
        ASSERT_GE(right, 0) << "no text drawn";
        // A match in the very first scanned column could be the middle of a letter that begins
        // further left, so the text has to start at least one column later.
        EXPECT_GT(left, scanLeft) << "the text starts left of its frame";
        EXPECT_LT(right, frameRight) << "the text runs past its frame";
        // Both sides count the free columns between text and frame. With a frame from 100 to 200
        // and text on columns 110 to 188 they are 10 and 200 - 1 - 188 = 11, one apart and within
        // the 4 allowed.
        EXPECT_NEAR(left - frameLeft, frameRight - 1 - right, 4) << "not centred across";
        EXPECT_NEAR(top - frameTop, frameBottom - 1 - bottom, 6) << "not centred down";
        // Text broken into two lines could still be centred, so the height is limited as well.
        EXPECT_LT(bottom - top, 45) << "one line";
    }
}

TEST_F(StageHudTest, AnItemInHandShowsItsIconWhoseTapAsksToCancelAndTheSkateItsGaugeThatTakesNone) {
    struct Case {
        const char* item;
        const char* component;
    };
    // The skate is left out because it shows a gauge and has no controller to tap. Nothing is
    // reset between the turns, so each item also has to take the place of the icon before it.
    const Case cases[] = {{"skim", ComponentID::BTN_ITEM_KASHIWA_OFF},
                          {"pestle", ComponentID::BTN_ITEM_KINAKO_OFF},
                          {"cloud", ComponentID::BTN_ITEM_TSUKIMI_OFF},
                          {"balloon", ComponentID::BTN_ITEM_ISOBE_OFF}};
    for (const auto& c : cases) {
        int cancels = 0;
        // The callback refers to this turn's counter, which ends with the turn; the next call
        // replaces the icon, and the callback with it, before anything is tapped again.
        hud.showItemIcon(c.item, [&] { ++cancels; });
        EXPECT_FALSE(hud.itemButton()->visible()) << c.item;
        EXPECT_EQ(iconName(), c.component);
        EXPECT_EQ(hud.itemIcon()->parent(), hud.itemSlot().get());
        ASSERT_NE(hud.itemIconController(), nullptr) << c.item;
        EXPECT_EQ(tapItem(), c.item);
        hud.itemIconController()->dispatchEventWith(platform::DisplayEvents::TRIGGERED);
        EXPECT_EQ(cancels, 1) << c.item;
    }
    // A weak pointer does not keep the balloon's icon alive, so its expiry below shows that the
    // HUD has let go of it and has not merely hidden it.
    std::weak_ptr<platform::DisplayObject> last = hud.itemIcon();
    hud.showItemIcon("skate", [] { ADD_FAILURE() << "the gauge takes no tap"; });
    EXPECT_EQ(hud.itemIcon(), hud.iceGauge());
    ASSERT_NE(hud.iceGauge(), nullptr);
    EXPECT_EQ(hud.iceGauge()->parent(), hud.itemSlot().get());
    EXPECT_EQ(hud.itemIconController(), nullptr);
    EXPECT_TRUE(last.expired()) << "one icon at a time";
    hud.resetItemIcon();
    EXPECT_EQ(hud.itemIcon(), nullptr);
    EXPECT_EQ(hud.iceGauge(), nullptr);
    EXPECT_TRUE(hud.itemButton()->visible());
    EXPECT_EQ(hud.itemSlot()->numChildren(), 1) << "the button alone";

    hud.showItemIcon("no such item", [] {});
    EXPECT_EQ(hud.itemIcon(), nullptr) << "an item without an icon leaves the button";
    EXPECT_TRUE(hud.itemButton()->visible());
}

TEST_F(StageHudTest, TheBalloonInUseShowsTheLandingIconWithoutTheMarkAndLandedItsOwnUnderIt) {
    hud.showItemIcon("balloon", [] {});
    int lands = 0, cancels = 0;
    // The landing icon carries the same item id as the ordinary one. What changes is the picture,
    // the mark and the callback, so a tap now counts a landing and not a cancel.
    hud.showBalloonLanding([&] { ++lands; });
    EXPECT_EQ(iconName(), ComponentID::BTN_ITEM_ISOBE_LANDING);
    EXPECT_FALSE(hud.forbiddenMark()->visible());
    EXPECT_FALSE(hud.itemButton()->visible());
    EXPECT_EQ(tapItem(), "balloon");
    hud.itemIconController()->dispatchEventWith(platform::DisplayEvents::TRIGGERED);
    EXPECT_EQ(lands, 1);
    hud.showBalloonLanded([&] { ++cancels; });
    EXPECT_EQ(iconName(), ComponentID::BTN_ITEM_ISOBE_OFF);
    EXPECT_TRUE(hud.forbiddenMark()->visible());
    EXPECT_FALSE(hud.itemButton()->visible());
    hud.itemIconController()->dispatchEventWith(platform::DisplayEvents::TRIGGERED);
    // Still 1 after a second tap: the landed icon brought its own callback, and the landing one is
    // no longer reached.
    EXPECT_EQ(lands, 1);
    EXPECT_EQ(cancels, 1);
}

TEST_F(StageHudTest, TheSlotTakesItsTapItsMarkAndItsIconsDressFromTheRules) {
    using Mark = ItemSlotRules::Mark;
    // The label and the picture that the rules dress belong to an icon, so an item has to be in
    // hand before showSlot can be seen to change them.
    hud.showItemIcon("skim", [] {});
    auto icon = std::dynamic_pointer_cast<DesignedSprite>(hud.itemIcon());
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->part("label"), nullptr);
    ASSERT_NE(icon->part("icon"), nullptr);
    // The four values are, in order, whether the slot takes taps, what becomes of the mark,
    // whether the icon's label shows, and the alpha of the icon's picture. The last three can each
    // say that nothing changes; the first is a plain yes or no and is applied with each of these
    // calls.
    hud.showSlot({true, Mark::Shown, false, ItemSlotRules::STEP_ITEM_ICON_ALPHA});
    EXPECT_TRUE(hud.itemSlot()->touchable());
    EXPECT_TRUE(hud.forbiddenMark()->visible());
    EXPECT_FALSE(icon->part("label")->visible());
    EXPECT_DOUBLE_EQ(icon->part("icon")->alpha(), ItemSlotRules::STEP_ITEM_ICON_ALPHA);
    // Nothing said: the mark and the icon stay as they were.
    hud.showSlot({false, Mark::Unchanged, std::nullopt, std::nullopt});
    EXPECT_FALSE(hud.itemSlot()->touchable());
    EXPECT_TRUE(hud.forbiddenMark()->visible());
    EXPECT_FALSE(icon->part("label")->visible());
    EXPECT_DOUBLE_EQ(icon->part("icon")->alpha(), ItemSlotRules::STEP_ITEM_ICON_ALPHA);
    hud.showSlot({true, Mark::Hidden, true, 1.0});
    EXPECT_FALSE(hud.forbiddenMark()->visible());
    EXPECT_TRUE(icon->part("label")->visible());
    EXPECT_DOUBLE_EQ(icon->part("icon")->alpha(), 1);
}

TEST_F(StageHudTest, TheTutorialHandComesInOnTheLayerOnceAndFadesOutAndGoes) {
    EXPECT_EQ(hud.tutorialHand(), nullptr);
    hud.showTutorialHand();
    // This shared pointer keeps the hand alive after the HUD has given it up, so that its parent
    // can still be read at the end.
    auto hand = hud.tutorialHand();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->parent(), hud.layer().get());
    EXPECT_DOUBLE_EQ(hand->x(), 357);
    EXPECT_DOUBLE_EQ(hand->y(), 950);
    hud.showTutorialHand();
    EXPECT_EQ(hud.tutorialHand(), hand) << "one hand";
    hud.fadeTutorialHand();
    // The HUD forgets the hand as soon as the fade is asked for, while its leaving the layer is
    // checked 30 frames later, when the fade has had time to run.
    EXPECT_EQ(hud.tutorialHand(), nullptr);
    frames(30);
    EXPECT_EQ(hand->parent(), nullptr) << "faded out and gone";
}

}  // namespace
