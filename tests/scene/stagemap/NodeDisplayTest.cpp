// The map's node buttons: tiles by time of day, stars, stage numbers, the friend bubble, the
// lock's balloons, the gift's boxes, tap polling through a display tree, the opening animations
// frame by frame, and the star gauge.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/ProfileImageLoader.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "scene/stagemap/EventNodeDisplay.h"
#include "scene/stagemap/GameNodeDisplay.h"
#include "scene/stagemap/GiftNodeDisplay.h"
#include "scene/stagemap/LockNodeDisplay.h"
#include "scene/stagemap/NextNodeDisplay.h"
#include "scene/stagemap/NoneNodeDisplay.h"
#include "scene/stagemap/PrevNodeDisplay.h"
#include "scene/stagemap/SoonNodeDisplay.h"
#include "scene/stagemap/StarGauge.h"
#include "support/stagemap/MapFixture.h"

using namespace rabbit;

namespace {

// Gtest builds a fresh fixture for each test, so currentTree starts null and triggered at zero. A
// test first sets currentTree, then shapes progress with the MapFixture helpers, and builds its
// buttons after that, since the looks checked here depend on that progress.
class NodeDisplayTest : public ::testing::Test, public testsupport::MapFixture {
protected:
    // The button of a node, placed at (300, 600) on the touch stage.
    template <class T, class... A> std::shared_ptr<T> button(const std::string& id, A&&... extra) {
        // Dereferences currentTree, so a test must assign it before calling this. The extra
        // arguments go on to the button's constructor, as with the friend record for
        // GameNodeDisplay.
        auto b = std::make_shared<T>(currentTree->getNodeById(id), *currentTree, userdata, std::forward<A>(extra)...);
        // Buttons share this one spot, so a later one covers the earlier ones. Tests that tap must
        // take the covering buttons off the stage first.
        b->setPosition(300, 600);
        stage.root->addChild(b);
        return b;
    }
    // Counts the "triggered" notices of a button (their data must be the button).
    int watch(const std::shared_ptr<NodeDisplay>& b) {
        // The listener is stored by the button itself, so it captures a raw pointer; a captured
        // shared_ptr would make the button keep itself alive.
        NodeDisplay* raw = b.get();
        b->addEventListener(NodeDisplay::TRIGGERED, [this, raw](platform::Event& e) {
            EXPECT_EQ(std::any_cast<NodeDisplay*>(e.data()), raw);
            ++triggered;
        });
        return 0;
    }
    // Held as a member because button() reads it. After progress changes, a test may replace it
    // with StageTree::getStageTree().
    std::shared_ptr<const StageTree> currentTree;
    // One counter for every watched button, so a test that taps several in turn must either reset
    // it or expect a running total.
    int triggered = 0;
};

TEST_F(NodeDisplayTest, StageNumbersBecomePicturesAndANameWithoutANumberIsRefused) {
    struct Case {
        const char* name;
        bool selectable;
        std::vector<std::string> pictures;
    };
    // The case of "ex" does not matter, and digits come out one picture each, left to right. An
    // unselectable stage adds _D to each picture name, the EX mark included: "Ex3" gives
    // STAGE_SELECT_EX_D, then STAGE_SELECT_NUMBER_3_D.
    for (const Case& c : {Case{"ex12", true, {"STAGE_SELECT_EX", "STAGE_SELECT_NUMBER_1", "STAGE_SELECT_NUMBER_2"}},
                          Case{"7", true, {"STAGE_SELECT_NUMBER_7"}},
                          Case{"Ex3", false, {"STAGE_SELECT_EX_D", "STAGE_SELECT_NUMBER_3_D"}},
                          Case{"10", false, {"STAGE_SELECT_NUMBER_1_D", "STAGE_SELECT_NUMBER_0_D"}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GameNodeDisplay::numberPictures(c.name, c.selectable), c.pictures);
    }
    struct Bad {
        const char* name;
        const char* message;
    };
    // The message quotes what is left after an "ex" prefix is taken off, in upper case: "exb2"
    // reports B2, while "ex" and the empty name leave nothing to quote. A prefix without digits is
    // therefore refused too.
    for (const Bad& c : {Bad{"a1", "name属性の値が不適切です : A1"}, Bad{"ex", "name属性の値が不適切です : "},
                         Bad{"exb2", "name属性の値が不適切です : B2"}, Bad{"", "name属性の値が不適切です : "}}) {
        SCOPED_TRACE(c.name);
        try {
            GameNodeDisplay::numberPictures(c.name, true);
            // Reached only when no exception came, so a silently accepted name fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const platform::Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Through a button: the bad name fails its building.
    currentTree = tree("AREA1: s1", [](nlohmann::json& j) { j["tree"]["s1"]["node_name"] = "start"; });
    EXPECT_THROW(button<GameNodeDisplay>("s1"), platform::Error);
}

TEST_F(NodeDisplayTest, TilesFollowTheTimeOfDayUntilTheNodeCannotBeEnteredYet) {
    currentTree = tree("AREA1: m@morning > n@noon > e@evening > t@night > u@noon");
    // Clearing m, n and e leaves t as the first uncleared node of the chain. u lies one step
    // beyond it and must lose its noon tile for the unexplored one.
    for (const char* id : {"m", "n", "e"}) clear(id, false, false);
    struct Case {
        const char* id;
        const char* tile;
    };
    // t's parent e is cleared: t is open at night; u's parent t is not cleared.
    for (const Case& c : {Case{"m", "STAGE_SELECT_MORNING"}, Case{"n", "STAGE_SELECT_NOON"}, Case{"e", "STAGE_SELECT_EVENING"},
                          Case{"t", "STAGE_SELECT_NIGHT"}, Case{"u", "STAGE_SELECT_UNEXPLORED"}}) {
        SCOPED_TRACE(c.id);
        // Fetches the tree again after the clears, so the button is not built on the pointer taken
        // before them.
        currentTree = StageTree::getStageTree();
        // NoneNodeDisplay adds no icon of its own, which makes it enough for checking the tile at
        // child 0 whatever the node is.
        auto b = std::make_shared<NoneNodeDisplay>(currentTree->getNodeById(c.id), *currentTree, userdata);
        ASSERT_GE(b->numChildren(), 1);
        EXPECT_TRUE(shows(*b->getChildAt(0), c.tile));
    }
}

TEST_F(NodeDisplayTest, StagesShowTheirStarsNumberAndReachability) {
    currentTree = tree("AREA1: s1 > s2 > s3", [](nlohmann::json& j) {
        j["tree"]["s1"]["node_name"] = "ex12";
        j["tree"]["s2"]["node_name"] = "2";
        j["tree"]["s3"]["node_name"] = "3";
    });
    // This one call sets up three states: s1 has two of its three stars, s2 is reachable with
    // none, and s3 stays unreachable because s2 is not cleared.
    clear("s1", true, false);  // cleared within the target time, with a miss
    auto first = button<GameNodeDisplay>("s1");
    auto second = button<GameNodeDisplay>("s2");
    auto third = button<GameNodeDisplay>("s3");

    struct Star {
        double x, y;
    };
    const Star places[3] = {{-34, 18}, {0, 28}, {34, 18}};
    const char* firstStars[3] = {"STAGE_SELECT_STAR", "STAGE_SELECT_STAR", "STAGE_SELECT_STAR_UNFILLED"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shows(*first->stars()[i], firstStars[i]));
        EXPECT_TRUE(shows(*second->stars()[i], "STAGE_SELECT_STAR_UNFILLED"));
        EXPECT_EQ(first->stars()[i]->x(), places[i].x);
        EXPECT_EQ(first->stars()[i]->y(), places[i].y);
        EXPECT_TRUE(first->stars()[i]->visible());
        EXPECT_TRUE(second->stars()[i]->visible());
        // An unreachable stage still owns its three star images; they are hidden, not left out, so
        // child positions stay the same.
        EXPECT_FALSE(third->stars()[i]->visible());
    }
    // Order: tile, three stars, the number row.
    ASSERT_EQ(first->numChildren(), 5);
    EXPECT_TRUE(shows(*first->getChildAt(0), "STAGE_SELECT_MORNING"));
    EXPECT_TRUE(shows(*third->getChildAt(0), "STAGE_SELECT_UNEXPLORED"));
    EXPECT_EQ(first->getChildAt(4), first->nodeNameDisplay());

    // The row: EX mark then digits, top-left pivots, scaled 1.65, each after the previous one.
    const auto& row = *first->nodeNameDisplay();
    ASSERT_EQ(row.numChildren(), 3);
    const char* names[3] = {"STAGE_SELECT_EX", "STAGE_SELECT_NUMBER_1", "STAGE_SELECT_NUMBER_2"};
    // Running left edge of the next picture: each starts where the previous one ends, with no gap
    // between them.
    double x = 0;
    for (int i = 0; i < 3; ++i) {
        auto part = row.getChildAt(i);
        EXPECT_TRUE(shows(*part, names[i]));
        EXPECT_EQ(part->pivotX(), 0);
        EXPECT_EQ(part->scaleX(), 1.65);
        EXPECT_DOUBLE_EQ(part->x(), x);
        x += part->width();
    }
    // Bounds are measured in the row's own coordinates, so its position does not enter. With the
    // pivot at their horizontal middle, x = 0 centres the row on the button whatever the number of
    // digits.
    const platform::Rectangle own = row.getBounds(&row);
    EXPECT_DOUBLE_EQ(row.pivotX(), own.x + own.width / 2);
    EXPECT_EQ(row.x(), 0);
    EXPECT_EQ(row.y(), -40);
    EXPECT_TRUE(shows(*third->nodeNameDisplay()->getChildAt(0), "STAGE_SELECT_NUMBER_3_D"));

    // The stage not yet reachable ignores a tap; the others take it.
    for (auto& b : {first, second, third}) watch(b);
    tapAt(300, 600);
    EXPECT_EQ(triggered, 0) << "three buttons on one spot: the top one (unreachable) takes the touch";
    // With the third gone, the second lies on top and takes the touch. The count becomes 1 and not
    // 2 because the first, underneath, gets nothing.
    third->removeFromParent();
    tapAt(300, 600);
    EXPECT_EQ(triggered, 1);
}

TEST_F(NodeDisplayTest, TheFriendBubbleShowsNamePictureAndMark) {
    currentTree = tree("AREA1: s1", [](nlohmann::json& j) { j["tree"]["s1"]["node_name"] = "1"; });
    struct Case {
        const char* assetId;
        double pictureX;
    };
    // A mark alone does not move the picture: both marks add a ninth child at x 33, but the
    // picture shifts to -20 for the star and stays at 0 for the number.
    for (const Case& c : {Case{"STAGE_SELECT_STAR", -20}, Case{"STAGE_SELECT_NUMBER_0", 0}, Case{nullptr, 0}}) {
        SCOPED_TRACE(c.assetId ? c.assetId : "no mark");
        nlohmann::json record = {{"node_id", "s1"}, {"name", "とてもながいなまえのともだち"}, {"profile_image_url", "na"}};
        if (c.assetId) record["asset_id"] = c.assetId;
        auto b = button<GameNodeDisplay>("s1", record);
        // tile, 3 stars, number, bubble, name, picture (, mark)
        ASSERT_EQ(b->numChildren(), c.assetId ? 9 : 8);
        EXPECT_TRUE(shows(*b->getChildAt(5), "STAGE_SELECT_FUKIDASHI"));
        EXPECT_EQ(b->getChildAt(5)->y(), -80);
        auto name = std::dynamic_pointer_cast<platform::TextField>(b->getChildAt(6));
        ASSERT_TRUE(name);
        // size() and substr() count bytes, not characters. Comparing the last two bytes still
        // works because the dots are one byte each, even after multi-byte kana.
        EXPECT_EQ(name->text().substr(name->text().size() - 2), "..") << "a long name is cut";
        // In UTF-8 the 14 kana take 42 bytes. Dropping even one and adding two dots gives 13 * 3 +
        // 2 = 41, so the cut text is shorter in bytes as well.
        EXPECT_LT(name->text().size(), std::string("とてもながいなまえのともだち").size());
        EXPECT_EQ(name->y(), -133);
        EXPECT_EQ(name->format().font, "RocknRollStd");
        EXPECT_EQ(name->format().size, 20);
        EXPECT_EQ(name->format().color, 0x5F4F3Du);
        const auto& picture = b->friendPicture();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->y(), -161);
        EXPECT_DOUBLE_EQ(picture->scaleX(), 0.810810811);
        EXPECT_EQ(picture->x(), c.pictureX);
        if (c.assetId) {
            auto mark = b->getChildAt(8);
            EXPECT_EQ(mark->x(), 33);
            EXPECT_EQ(mark->y(), -149);
        }
        // Disposes the button too, so that the next case builds on a clear spot.
        b->removeFromParent(true);
    }
}

TEST_F(NodeDisplayTest, LockBalloonsTellWhatTheGateNeeds) {
    // The second line hangs another branch on the same s1, so both locks depend on one parent.
    currentTree = tree("AREA1: s1 > l1:lock(30) > s2\nAREA1: s1 > l2:lock(30)", [](nlohmann::json& j) {
        j["tree"]["s1"]["node_name"] = "1";
        j["tree"]["s2"]["node_name"] = "2";
    });
    struct Case {
        const char* id;
        int stars;
        bool clearFirst;
        const char* lock;
        const char* balloon;
        const char* prefix;
        std::string text;
        double textX, textY;
    };
    // With s1 cleared, the balloon gives the shortage: 30 - 25 = 5. Exactly 30 stars already
    // suffices and turns it into the tap balloon. With s1 not cleared, the lock is grey and shows
    // the full price of 30, even though 40 stars would cover it.
    for (const Case& c : {Case{"l1", 25, true, "STAGE_SELECT_LOCK", "FUKISASHI_LOCK", "FUKISASHI_LOCK_TEXT", "5", -12, -129},
                          Case{"l1", 30, true, "STAGE_SELECT_LOCK", "FUKISASHI_TAP", nullptr, "", 0, 0},
                          Case{"l1", 31, true, "STAGE_SELECT_LOCK", "FUKISASHI_TAP", nullptr, "", 0, 0},
                          Case{"l2", 40, false, "STAGE_SELECT_LOCK_D", "STAGE_SELECT_BALLOON", nullptr, "30", -28, -126}}) {
        SCOPED_TRACE(std::string(c.id) + " with " + std::to_string(c.stars));
        setStars(c.stars);
        // Must come before the clear below: progress from an earlier case would otherwise remain,
        // and the l2 case, which needs s1 uncleared, would find it cleared.
        forgetProgress();
        if (c.clearFirst) clear("s1", false, false);
        auto b = button<LockNodeDisplay>(c.id);
        ASSERT_TRUE(b->lockIcon());
        EXPECT_TRUE(shows(*b->lockIcon(), c.lock));
        EXPECT_EQ(b->lockIcon()->y(), -40);
        EXPECT_TRUE(shows(*b->balloon(), c.balloon));
        EXPECT_EQ(b->balloon()->y(), -81);
        EXPECT_EQ(b->textPrefixImage() != nullptr, c.prefix != nullptr);
        if (c.prefix) {
            EXPECT_TRUE(shows(*b->textPrefixImage(), c.prefix));
            EXPECT_EQ(b->textPrefixImage()->x(), -30);
            EXPECT_EQ(b->textPrefixImage()->y(), -129);
        }
        // The text field exists even with nothing to say; it is then empty, and still counts as
        // the last child.
        EXPECT_EQ(b->balloonText()->text(), c.text);
        if (!c.text.empty()) {
            EXPECT_EQ(b->balloonText()->x(), c.textX);
            EXPECT_EQ(b->balloonText()->y(), c.textY);
        }
        // tile, lock, balloon, (prefix,) text
        EXPECT_EQ(b->numChildren(), c.prefix ? 5 : 4);
        EXPECT_EQ(b->getChildAt(b->numChildren() - 1), b->balloonText());
        b->removeFromParent(true);
    }
    // Opened: the tile alone, and no tap.
    clear("s1", false, false);
    // This is the fixture's helper, which records the lock as opened in the progress; no animation
    // runs, unlike with the display's own unlock().
    unlock("l1");
    auto open = button<LockNodeDisplay>("l1");
    EXPECT_EQ(open->numChildren(), 1);
    watch(open);
    tapAt(300, 600);
    EXPECT_EQ(triggered, 0);
}

TEST_F(NodeDisplayTest, IconKindsShowTheirIconAndReactOnlyWhenSelectable) {
    currentTree = tree("AREA1: s1 > g1:gift > e1:event > p1:prev > n1:next > o1:soon > g2:gift > x1:none",
                       [](nlohmann::json& j) { j["tree"]["s1"]["node_name"] = "1"; });
    // Clearing s1 is enough for g1 through o1 to take taps, although the gift of g1 has not been
    // received. g2 refuses because its gift is already taken.
    clear("s1", false, false);
    receive("g2");
    struct Case {
        std::shared_ptr<NodeDisplay> button;
        const char* icon;
        double y;
        bool reacts;
    };
    // Building the array puts all seven buttons on the stage at the same point.
    const Case cases[] = {
        {button<GiftNodeDisplay>("g1"), "STAGE_SELECT_GIFT", -47, true},
        {button<EventNodeDisplay>("e1"), "STAGE_SELECT_EVENT", -40, true},
        {button<PrevNodeDisplay>("p1"), "STAGE_SELECT_PREV", -60, true},
        {button<NextNodeDisplay>("n1"), "STAGE_SELECT_NEXT", -60, true},
        {button<SoonNodeDisplay>("o1"), "STAGE_SELECT_SOON", -60, true},
        {button<GiftNodeDisplay>("g2"), "STAGE_SELECT_GIFT_NONE", -47, false},
        {button<NoneNodeDisplay>("x1"), nullptr, 0, false},
    };
    // Takes them all off again, so that each button is alone under the finger when its turn comes;
    // otherwise the topmost would take every tap.
    for (const auto& c : cases) c.button->removeFromParent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->node()->nodeId);
        EXPECT_EQ(c.button->numChildren(), c.icon ? 2 : 1);
        if (c.icon) {
            EXPECT_TRUE(shows(*c.button->getChildAt(1), c.icon));
            EXPECT_EQ(c.button->getChildAt(1)->y(), c.y);
            EXPECT_EQ(c.button->getChildAt(1)->x(), 0);
        }
        stage.root->addChild(c.button);
        // The counter is shared, so it must restart for each button.
        triggered = 0;
        watch(c.button);
        tapAt(300, 600);
        EXPECT_EQ(triggered, c.reacts ? 1 : 0);
        c.button->removeFromParent();
    }
    // A gift not yet reachable shows the grey box and takes no tap.
    forgetProgress();
    auto grey = button<GiftNodeDisplay>("g1");
    EXPECT_TRUE(shows(*grey->icon(), "STAGE_SELECT_GIFT_D"));
    triggered = 0;
    watch(grey);
    tapAt(300, 600);
    EXPECT_EQ(triggered, 0);
}

TEST_F(NodeDisplayTest, ATapMustEndInsideTheButtonsBoxAndCanBeCancelled) {
    currentTree = tree("AREA1: e1:event");
    auto b = button<EventNodeDisplay>("e1");
    watch(b);
    // Pressed and held: scaled up while the finger is over it.
    stage.begin(300, 600);
    // Buttons poll touches, so a frame has to run after a touch change before its effect can be
    // checked.
    frames();
    EXPECT_TRUE(b->buttonPressed());
    EXPECT_DOUBLE_EQ(b->scaleX(), 1.2);
    // Ended far outside its box: nothing, and it stays pressed as it was.
    stage.move(300, 900);
    frames();
    stage.end(300, 900);
    frames();
    EXPECT_EQ(triggered, 0);
    EXPECT_TRUE(b->buttonPressed());
    // cancel forgets the press: a later release raises nothing either.
    b->cancel();
    frames();
    EXPECT_DOUBLE_EQ(b->scaleX(), 1);
    // A plain tap raises one notice and puts the scale back.
    tapAt(300, 600);
    EXPECT_EQ(triggered, 1);
    EXPECT_DOUBLE_EQ(b->scaleX(), 1);
    EXPECT_FALSE(b->buttonPressed());
    // Disabled by the view: nothing, whatever the touch.
    b->enabled = false;
    tapAt(300, 600);
    EXPECT_EQ(triggered, 1);
    // A press cancelled before its release.
    b->enabled = true;
    stage.begin(300, 600);
    frames();
    // Cancel and release fall between the same two frames, so the cancel has to win even though
    // the button has not polled since. The expected 1 is the total left from the plain tap above.
    b->cancel();
    stage.end(300, 600);
    frames();
    EXPECT_EQ(triggered, 1);
}

TEST_F(NodeDisplayTest, TheGiftOpensTurnsAndResolvesWithTheAnswerAfterTheSmoke) {
    currentTree = tree("AREA1: g1:gift");
    auto b = button<GiftNodeDisplay>("g1");
    // acos(-1) is pi, and the horizontal scale is the cosine of the roll: half a turn gives -1, a
    // mirrored box.
    b->setIconRolls(std::acos(-1.0));
    EXPECT_DOUBLE_EQ(b->icon()->scaleX(), -1) << "the roll drives the horizontal scale";
    // Back to zero, because the roll values checked below are counted from there.
    b->setIconRolls(0);
    bool done = false;
    nlohmann::json answer;
    b->receive(nlohmann::json{{"result_code", 0}, {"gift", 1}}).done([&](const nlohmann::json& a) {
        done = true;
        answer = a;
    });
    // Six frames making 0.1 s means 60 frames a second; the frame counts below add up from the
    // call to receive().
    frames(6);  // 0.1 s: the squash
    EXPECT_NEAR(b->icon()->scaleY(), 0.8, 1e-6);
    EXPECT_NEAR(b->icon()->y(), -42, 1e-6);
    frames(18);  // the top of the jump
    EXPECT_NEAR(b->icon()->y(), -107, 1e-6);
    // The roll slows towards its end. After the 0.1 s squash, 0.3 s of a 0.5 s turn have passed,
    // which is 0.6 of the way, so the roll is 4 pi * (1 - 0.16) = 3.36 pi out of two full turns.
    EXPECT_NEAR(b->iconRolls(), 4 * std::acos(-1.0) * (1 - std::pow(1 - 0.6, 2)), 1e-6);
    frames(12);  // fallen back, both turns done
    EXPECT_NEAR(b->icon()->y(), -47, 1e-6);
    EXPECT_NEAR(b->iconRolls(), 4 * std::acos(-1.0), 1e-6);
    EXPECT_TRUE(stage.sounds.empty());
    // Frame 44 in all. The box is swapped and the sound played by now, yet the result is still
    // held back until the smoke ends.
    frames(8);  // the last stretch, then the empty box and the smoke
    EXPECT_TRUE(shows(*b->icon(), "STAGE_SELECT_GIFT_NONE"));
    EXPECT_EQ(b->icon()->y(), -47);
    EXPECT_EQ(stage.sounds, std::vector<std::string>{"SE_SYS_GET_PRESENT"});
    EXPECT_FALSE(done);
    frames(60);
    EXPECT_TRUE(done);
    EXPECT_EQ(answer["gift"], 1);
}

TEST_F(NodeDisplayTest, TheLockHidesItsBalloonOpensAndDisappears) {
    currentTree = tree("AREA1: l1:lock(3)");
    // One star against a price of three keeps the lock in its shortage state. The prefix image
    // exists only there, and the check below dereferences it.
    setStars(1);
    auto b = button<LockNodeDisplay>("l1");
    bool done = false;
    b->unlock(nlohmann::json{{"result_code", 0}}).done([&](const nlohmann::json&) { done = true; });
    EXPECT_FALSE(b->balloon()->visible());
    EXPECT_FALSE(b->balloonText()->visible());
    EXPECT_FALSE(b->textPrefixImage()->visible());
    // Brackets the moment the lock vanishes: still visible after 37 frames, hidden after 45.
    frames(37);
    EXPECT_TRUE(b->lockIcon()->visible());
    frames(8);
    EXPECT_FALSE(b->lockIcon()->visible());
    EXPECT_EQ(stage.sounds, std::vector<std::string>{"SE_SYS_UNLOCK"});
    frames(60);
    EXPECT_TRUE(done);
    // Disposed in the middle: nothing runs afterwards.
    auto again = button<LockNodeDisplay>("l1");
    bool late = false;
    again->unlock(nlohmann::json::object()).done([&](const nlohmann::json&) { late = true; });
    // Stops well before the point where the first lock disappeared.
    frames(10);
    again->removeFromParent(true);
    // Longer than the 105 frames in which the first unlocking finished, so a leftover animation
    // would have had time to report. The test still holds the button, so it is the disposal, not
    // destruction, that must stop it.
    frames(120);
    EXPECT_FALSE(late);
    // The single sound is the first lock's.
    EXPECT_EQ(stage.sounds.size(), 1u);
}

TEST_F(NodeDisplayTest, TheStarGaugeWritesTheTotalInDigits) {
    struct Case {
        int stars;
        std::string digits;
    };
    // Zero must still write one digit, not an empty row.
    for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{125, "125"}}) {
        SCOPED_TRACE(c.stars);
        setStars(c.stars);
        StarGauge gauge(userdata);
        ASSERT_EQ(gauge.numChildren(), 2);
        auto star = gauge.getChildAt(0);
        EXPECT_TRUE(shows(*star, "STAR_ALL"));
        EXPECT_EQ(star->x(), 0);
        EXPECT_EQ(star->pivotX(), 0);
        const auto& digits = *gauge.starCountContainer();
        EXPECT_DOUBLE_EQ(digits.x(), star->width() + 7);
        EXPECT_EQ(digits.y(), 7);
        ASSERT_EQ(digits.numChildren(), static_cast<int>(c.digits.size()));
        // Like the stage number's row, but with 3 added after each digit's width.
        double x = 0;
        for (int i = 0; i < digits.numChildren(); ++i) {
            auto d = digits.getChildAt(i);
            EXPECT_TRUE(shows(*d, std::string("STAGE_SELECT_NUMBER_") + c.digits[static_cast<std::size_t>(i)]));
            EXPECT_DOUBLE_EQ(d->x(), x);
            EXPECT_EQ(d->scaleX(), 1.4);
            x += d->width() + 3;
        }
        // The gauge is a local that never joins the stage, so nothing else disposes it before the
        // next total.
        gauge.dispose();
    }
}

}  // namespace
