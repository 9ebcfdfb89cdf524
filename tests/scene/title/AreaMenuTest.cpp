// The title's scenery strip and area menu: the layers' parallax and fitting, the boards' parts
// and percent, and the menu's arc, stacking, swing, drag, inertia, overshoot, choice and nod,
// frame by frame with touches fed through a display tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "assets/AssetProvider.h"
#include "data/GameNodeRecordData.h"
#include "data/PlayerProgressData.h"
#include "platform/runtime/EventLoop.h"
#include "scene/title/AreaMenu.h"
#include "scene/title/AreaMenuBoard.h"
#include "scene/title/TitleBackground.h"
#include "stage/StageTree.h"
#include "support/LogRecorder.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/SampleTitleGroup.h"
#include "support/kit/TouchStage.h"
#include "support/stagetree/StageTreeGenerator.h"

using namespace rabbit;

namespace {

// Five areas of two stages each, listed out of their menu order.
const char* kMap = R"(
AREA3 index 3: c1 > c2
AREA1 index 1: a1 > a2
AREA5 index 5: e1 > e2
AREA2 index 2: b1 > b2
AREA4 index 4: d1
)";

// Fixture that builds a fresh stage tree from kMap and puts a menu without boards on the touch
// stage at (360, 200). A test calls initMenu to hang the boards, changeState to say what may move,
// then touches and frame() in turn. Members are destroyed in reverse order, so the fixture's hold
// on the menu goes before the progress, the stage, the sample pictures and the loop.
class TitleSceneryTest : public ::testing::Test {
protected:
    void SetUp() override {
        StageTree::init(testsupport::StageTreeGenerator::build(kMap));
        stage.root->addChild(menu);
        menu->setPosition(360, 200);
    }
    // The menu with the given areas (all areas by default), in the order the tree lists them.
    void initMenu(std::vector<std::string> ids = {}) {
        std::vector<StageTree::AreaPtr> areas;
        // The tree's own order is kept here, not sorted, so a test that finds the boards in index
        // order shows that init sorted them. An empty id list lets each area through.
        for (const auto& area : StageTree::getStageTree()->areas())
            if (ids.empty() || std::find(ids.begin(), ids.end(), area->areaId) != ids.end()) areas.push_back(area);
        menu->init(areas, progress);
    }
    // One frame in two steps: update advances offset and swing, updateView then places the boards
    // from them. Tests that set the offset or angle by hand and want it shown unchanged call
    // updateView alone.
    void frame() {
        menu->update();
        menu->updateView();
    }
    // Stars follow from the two flags: a clear gives one, noMiss a second, target a third. So a1
    // with noMiss alone counts two, and b1 with both counts three.
    void clear(const std::string& id, bool noMiss, bool target) {
        progress.setRecord(id, std::make_shared<GameNodeRecordData>(true, 30, 0, noMiss, target));
    }
    // The touch point in the stage of a point of the menu.
    platform::Point onStage(double x, double y) const { return menu->localToGlobal({x, y}); }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::SampleSystemGroup system;
    testsupport::SampleTitleGroup title;
    testsupport::TouchStage stage;
    PlayerProgressData progress;
    std::shared_ptr<AreaMenu> menu = std::make_shared<AreaMenu>();
};

// Each layer moves left by a fixed share of the moving value: 0.3 for the background, 0.6 for the
// two trees, 0.9 for the steps. The expected table holds the results in full, so a change of a
// rate or of a starting place shows up in the column it belongs to.
TEST_F(TitleSceneryTest, LayersSlideAtTheirRatesAndFitTheScreen) {
    TitleBackground scenery;
    struct Case {
        double value;
        double background, leftTree, settingTree, firstStep, mainStep;
    };
    // The rows fit stops at 0, 1500 and 3400. For MAIN the background stands at -123 - 0.3 * 1500
    // = -573, the left tree at -123 - 900 = -1023 and the main step at 1640 - 1350 = 290. The -100
    // row goes past the first stop and shows that the value is not clamped there: the layers move
    // right, the background to -93.
    for (const Case& c : {Case{TitleBackground::FIRST, -123, -123, 1620, 360, 1640},
                          Case{TitleBackground::MAIN, -573, -1023, 720, -990, 290},
                          Case{TitleBackground::SETTING, -1143, -2163, -420, -2700, -1420},
                          Case{-100, -93, -63, 1680, 450, 1730}}) {
        SCOPED_TRACE(c.value);
        scenery.setMovingValue(c.value);
        EXPECT_DOUBLE_EQ(scenery.movingValue(), c.value);
        EXPECT_DOUBLE_EQ(scenery.background->x(), c.background);
        EXPECT_DOUBLE_EQ(scenery.leftTree->x(), c.leftTree);
        EXPECT_DOUBLE_EQ(scenery.settingTree->x(), c.settingTree);
        EXPECT_DOUBLE_EQ(scenery.firstStep->x(), c.firstStep);
        EXPECT_DOUBLE_EQ(scenery.mainStep->x(), c.mainStep);
        EXPECT_DOUBLE_EQ(scenery.getStepLayerX(), -0.9 * c.value);
        // A braced list needs one element type for deduction, so the setting tree's pointer is
        // cast to the base type the others already have.
        for (platform::DisplayObject* layer :
             {scenery.background.get(), scenery.leftTree.get(), static_cast<platform::DisplayObject*>(scenery.settingTree.get())})
            EXPECT_EQ(layer->y(), 0);
        EXPECT_EQ(scenery.firstStep->y(), 1280);
        EXPECT_EQ(scenery.mainStep->y(), 1280);
    }
    // Fitted: without its 3-unit margin the artwork spans the 1280-unit height exactly.
    auto tree = scenery.settingTree->getChildAt(0);
    // The setting tree is a holder whose first child carries the artwork, so pivot and scale are
    // read from that child. Bounds are taken in the art's own space and do not include its scale.
    // Taking 3 units off at top and bottom leaves height - 6 to cover 1280: a picture 646 high
    // would get scale 2.
    for (auto* art : {scenery.background.get(), scenery.leftTree.get(), tree.get()}) {
        const double height = art->getBounds(art).height;
        EXPECT_EQ(art->pivotX(), 3);
        EXPECT_EQ(art->pivotY(), 3);
        EXPECT_DOUBLE_EQ(art->scaleY(), 1280 / (height - 6));
        EXPECT_DOUBLE_EQ(art->scaleX(), art->scaleY());
    }
    // Stood on the bottom edge, the second one mirrored.
    auto mirrored = scenery.mainStep->getChildAt(0);
    // The main step is also a holder; the mirroring sits on its child. With the pivot at half the
    // width, a negative scaleX flips the picture in place instead of throwing it to the other side
    // of its position. The pivot 3 units above the lower edge leaves the margin below y 1280.
    for (auto* step : {static_cast<platform::DisplayObject*>(scenery.firstStep.get()), mirrored.get()}) {
        const platform::Rectangle own = step->getBounds(step);
        EXPECT_DOUBLE_EQ(step->pivotX(), own.width / 2);
        EXPECT_DOUBLE_EQ(step->pivotY(), own.height - 3);
        EXPECT_DOUBLE_EQ(step->scaleY(), 1.3);
    }
    EXPECT_DOUBLE_EQ(scenery.firstStep->scaleX(), 1.3);
    EXPECT_DOUBLE_EQ(mirrored->scaleX(), -1.3);
}

// Checks percentOf alone first, then the whole way from clear records through the stage tree to
// the digits on the boards.
TEST_F(TitleSceneryTest, BoardsShowTheirAreaAndTruncatedPercent) {
    struct Case {
        double progress;
        int percent;
    };
    // The fraction is cut, not rounded: 0.999 gives 99. The 0.29 case guards the opposite slip,
    // because 0.29 * 100 is 28.999999999999996 in doubles and a bare cast to int would show 28.
    for (const Case& c : {Case{0, 0}, Case{2.0 / 3.0, 66}, Case{1, 100}, Case{0.29, 29}, Case{0.999, 99}, Case{1.0 / 6.0, 16}})
        EXPECT_EQ(AreaMenuBoard::percentOf(c.progress), c.percent) << c.progress;

    // Through the stage tree: two of area 1's six stars, all of area 2's, none of area 3's.
    clear("a1", true, false);
    clear("b1", true, true);
    clear("b2", true, true);
    initMenu({"AREA1", "AREA2", "AREA3"});
    // Two stages with three stars each make six per area: 2 / 6 is cut to 33, 6 / 6 is 100, and an
    // area without records shows 0.
    const int expected[] = {33, 100, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const AreaMenuBoard& board = *menu->boards()[i];
        SCOPED_TRACE(board.id());
        const std::string digits = std::to_string(expected[i]);
        auto& figure = *board.figure();
        // One part for each digit and one more after them, so 100 needs four parts and 0 needs
        // two.
        ASSERT_EQ(figure.numChildren(), static_cast<int>(digits.size()) + 1);
        double x = 0;
        // The parts must lie edge to edge: x runs on by each part's width and ends as the total
        // width. Half of it is the expected pivot, which keeps a figure of one, two or three
        // digits centred on the same spot at -82.
        for (int k = 0; k < figure.numChildren(); ++k) {
            auto part = figure.getChildAt(k);
            EXPECT_DOUBLE_EQ(part->x(), x);
            x += part->width();
        }
        EXPECT_DOUBLE_EQ(figure.pivotX(), x / 2);
        EXPECT_EQ(figure.x(), -82);
        EXPECT_EQ(figure.y(), 12);
        // Icon just above the board picture, label and figure on top.
        auto& face = *board.spriteBoard();
        // The icon is looked up by its place relative to the named picture, and the label and
        // figure from the top of the child list, so other children may lie between without
        // breaking the check.
        auto base = face.getChildByName("board");
        ASSERT_NE(base, nullptr);
        auto icon = face.getChildAt(face.getChildIndex(base.get()) + 1);
        EXPECT_EQ(icon->x(), -5);
        EXPECT_EQ(icon->y(), -15);
        auto label = face.getChildAt(face.numChildren() - 2);
        EXPECT_EQ(label->x(), -77);
        EXPECT_EQ(label->y(), -29);
        EXPECT_EQ(face.getChildAt(face.numChildren() - 1).get(), board.figure().get());
    }
}

// Board i hangs at x = 280 * i - offset from the menu's centre. Height and scale then depend on x
// alone: y = 40 - x * x / 2000 and scale = 1 - x * x / 1000000. Boards to either side therefore
// rise and shrink.
TEST_F(TitleSceneryTest, BoardsFollowTheAreasIndexAndTheRopesArc) {
    initMenu();
    ASSERT_EQ(menu->boards().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(menu->boards()[i]->id(), "AREA" + std::to_string(i + 1));
    // The offset at which the last of five boards is centred: four gaps of 280. The argument of
    // getScrollOffsetForAreaId counts from zero, so 3 means the fourth board, at 3 * 280 = 840.
    EXPECT_EQ(menu->getMaxOffset(), 4 * 280);
    EXPECT_EQ(AreaMenu::getScrollOffsetForAreaId(3), 840);

    struct Case {
        double offset;
        // x, y and scale of each board, and the boards bottom to top.
        double x[5], y[5], scale[5];
        int stack[5];
    };
    // At offset 0 the second board has x 280: y is 40 - 39.2 = 0.8 and scale 1 - 0.0784 = 0.9216.
    // The scale is not held at zero, so the fifth board at 1120 gets -0.2544. At offset 300 the
    // distances are 300, 20, 260, 540 and 820, and the stack runs from the farthest at the bottom
    // to the nearest on top: 4, 3, 0, 2, 1.
    for (const Case& c : {Case{0, {0, 280, 560, 840, 1120}, {40, 0.8, -116.8, -312.8, -587.2},
                               {1, 0.9216, 0.6864, 0.2944, -0.2544}, {4, 3, 2, 1, 0}},
                          Case{300, {-300, -20, 260, 540, 820}, {-5, 39.8, 6.2, -105.8, -296.2},
                               {0.91, 0.9996, 0.9324, 0.7084, 0.3276}, {4, 3, 0, 2, 1}}}) {
        SCOPED_TRACE(c.offset);
        menu->setScrollOffsetWithoutSwing(c.offset);
        // The swing angle is held in degrees while a board's rotation is in radians, hence the
        // conversion below. No update runs in this test, so the 12 degrees do not decay before
        // they are compared.
        menu->setSwingAngle(12);
        menu->updateView();
        for (std::size_t i = 0; i < 5; ++i) {
            const AreaMenuBoard& board = *menu->boards()[i];
            EXPECT_DOUBLE_EQ(board.x(), c.x[i]);
            EXPECT_NEAR(board.y(), c.y[i], 1e-9);
            EXPECT_NEAR(board.scaleX(), c.scale[i], 1e-12);
            EXPECT_NEAR(board.scaleY(), c.scale[i], 1e-12);
            EXPECT_NEAR(board.rotation(), 12 * std::numbers::pi / 180, 1e-12);
            EXPECT_EQ(menu->boardContainer()->getChildAt(static_cast<int>(i)).get(), menu->boards()[c.stack[i]].get());
        }
    }
}

// The numbers fit one rule per frame: swing speed = 0.85 * swing speed - 0.051 * angle - 0.08 *
// change of the row's speed, then the angle moves by the swing speed. Each block below isolates
// one part of it.
TEST_F(TitleSceneryTest, SwingAnswersTheChangeOfTheRowsSpeedWithinItsLimit) {
    initMenu();
    // Locked: nothing moves.
    menu->setSwingAngle(30);
    frame();
    EXPECT_EQ(menu->swingAngle(), 30);

    menu->changeState(AreaMenu::AUTO_SCROLL);
    // With the row at rest the angle just falls back. First frame: -0.051 * 30 = -1.53, giving
    // 28.47. Second: 0.85 * -1.53 - 0.051 * 28.47 = -2.75247, giving 25.71753.
    const double released[] = {28.47, 25.71753};
    for (double angle : released) {
        frame();
        EXPECT_NEAR(menu->swingAngle(), angle, 1e-9);
    }
    // A jump of the offset swings against it; the same jump without swing does not.
    auto fresh = [&] {
        // A new menu has no swing speed or earlier offset left from the block before. It is not
        // added to the stage, as this test feeds no touches.
        menu = std::make_shared<AreaMenu>();
        initMenu();
        menu->changeState(AreaMenu::AUTO_SCROLL);
    };
    fresh();
    menu->setScrollOffset(10);
    frame();
    // The row's speed goes from 0 to 10, so the angle takes -0.08 * 10 = -0.8. In the next frame
    // the row stands still, a change of -10: -0.68 + 0.0408 + 0.8 = 0.1608, which brings the angle
    // to -0.6392.
    EXPECT_NEAR(menu->swingAngle(), -0.8, 1e-12);
    frame();
    EXPECT_NEAR(menu->swingAngle(), -0.6392, 1e-12);
    fresh();
    menu->setScrollOffsetWithoutSwing(10);
    frame();
    EXPECT_EQ(menu->swingAngle(), 0);

    // Violent jumps either way never take it past 40 degrees.
    for (double jump : {5000.0, -5000.0}) {
        fresh();
        double offset = 0, widest = 0;
        for (int i = 0; i < 60; ++i) {
            // Three frames one way and four the other, over and over, so the row's speed keeps
            // reversing. One jump of 5000 alone would turn the boards by 400 degrees without the
            // limit.
            offset += (i % 7 < 3 ? jump : -jump);
            menu->setScrollOffset(offset);
            frame();
            EXPECT_LE(std::abs(menu->swingAngle()), 40);
            widest = std::max(widest, std::abs(menu->swingAngle()));
        }
        EXPECT_EQ(widest, 40) << "the limit was reached";
    }
}

// Touches reach the boards in the scrollable state and in none of the others tried. The states are
// set one after another on one menu, which covers both switching touches on and taking them away
// again.
TEST_F(TitleSceneryTest, StatesDecideWhetherBoardsTakeTouches) {
    initMenu();
    // init itself leaves the boards as they were.
    for (const auto& board : menu->boards()) EXPECT_TRUE(board->touchable());
    struct Case {
        const char* state;
        bool touchable;
    };
    for (const Case& c : {Case{AreaMenu::LOCKED, false}, Case{AreaMenu::SCROLLABLE, true}, Case{AreaMenu::AUTO_SCROLL, false},
                          Case{AreaMenu::SCROLLABLE, true}, Case{AreaMenu::AREA_SELECTED, false}}) {
        menu->changeState(c.state);
        EXPECT_EQ(menu->state(), c.state);
        for (const auto& board : menu->boards()) EXPECT_EQ(board->touchable(), c.touchable) << c.state;
    }
    // State names are plain strings, so an unknown one has to fail loudly instead of leaving the
    // menu in a state no branch handles.
    EXPECT_THROW(menu->changeState("sleeping"), std::exception);
}

// A press counts as a choice up to and including 20 units of travel; 21 is already a drag. The row
// follows the finger in both cases, so a choice may leave it slightly moved: a travel of 20 puts
// the offset at 260.
TEST_F(TitleSceneryTest, ShortMovesChooseABoardLongerOnesDragTheRow) {
    struct Case {
        double travel;
        bool chosen;
    };
    for (const Case& c : {Case{0, true}, Case{20, true}, Case{21, false}, Case{-60, false}}) {
        SCOPED_TRACE(c.travel);
        menu = std::make_shared<AreaMenu>();
        stage.root->addChild(menu);
        menu->setPosition(360, 200);
        initMenu();
        menu->changeState(AreaMenu::SCROLLABLE);
        // Centres the second board at offset 280. The frame after it hangs that board at (0, 40)
        // in the menu, the point the touch is aimed at.
        menu->setScrollByAreaId(1);
        frame();
        std::vector<std::string> raised;
        for (const char* type : {AreaMenu::DRAG_BEGAN, AreaMenu::DRAG_MOVED, AreaMenu::DRAG_ENDED})
            menu->addEventListener(type, [&raised, type](platform::Event&) { raised.push_back(type); });
        std::string chosen;
        menu->addEventListener(AreaMenuBoard::SELECT_WORLD, [&chosen](platform::Event& e) {
            chosen = (*e.dataAs<nlohmann::json>())[AreaMenuBoard::PARAM_AREA_ID];
        });
        const platform::Point start = onStage(0, 40);
        stage.begin(start.x, start.y);
        frame();
        EXPECT_TRUE(menu->boards()[1]->pressed());
        EXPECT_DOUBLE_EQ(menu->boards()[1]->spriteBoard()->scaleX(), 1.2);
        stage.move(start.x + c.travel, start.y);
        frame();
        // Moving the finger right lowers the offset by the same amount: from 280, a travel of 21
        // gives 259 and -60 gives 340.
        EXPECT_DOUBLE_EQ(menu->scrollOffset(), 280 - c.travel);
        stage.end(start.x + c.travel, start.y);
        frame();
        EXPECT_EQ(menu->boards()[1]->spriteBoard()->scaleX(), 1);
        if (c.chosen) {
            EXPECT_EQ(chosen, "AREA2");
            EXPECT_EQ(menu->selectedIndex(), 1);
            EXPECT_TRUE(raised.empty());
        } else {
            EXPECT_EQ(chosen, "");
            EXPECT_EQ(menu->selectedIndex(), -1);
            // One move past the limit raises each drag event once and in this order. A choice
            // raises none of them, so listeners can tell the two apart.
            EXPECT_EQ(raised, (std::vector<std::string>{AreaMenu::DRAG_BEGAN, AreaMenu::DRAG_MOVED, AreaMenu::DRAG_ENDED}));
        }
        // The finished menu leaves the stage so that it cannot take the touches of the next round.
        menu->removeFromParent(true);
    }
}

// While the finger is down, the velocity is the offset's change per frame. After release it is
// divided by 1.1 each frame and added to the offset, until the row is past an end, where the
// spring takes over.
TEST_F(TitleSceneryTest, FlungRowRunsOnAndSpringsBackFromItsEnds) {
    initMenu();
    menu->changeState(AreaMenu::SCROLLABLE);
    // Below the boards, on the drag surface: 30 units a frame to the left.
    stage.begin(360, 900);
    frame();
    // The first frame of a touch has no earlier position to compare with, so the velocity must
    // start at 0.
    EXPECT_EQ(menu->scrollVelocity(), 0);
    for (double x : {330.0, 300.0, 270.0}) {
        stage.move(x, 900);
        frame();
        EXPECT_DOUBLE_EQ(menu->scrollVelocity(), 30);
    }
    EXPECT_DOUBLE_EQ(menu->scrollOffset(), 90);
    stage.end(270, 900);
    // The velocity is reduced before it is added: 30 / 1.1 = 27.27 takes the offset from 90 to
    // 117.27. After five frames it is near 204, far from the end at 1120, so the spring has no
    // part in these values.
    double v = 30, s = 90;
    for (int i = 0; i < 5; ++i) {
        frame();
        v /= 1.1;
        s += v;
        EXPECT_NEAR(menu->scrollVelocity(), v, 1e-9);
        EXPECT_NEAR(menu->scrollOffset(), s, 1e-9);
    }
    // Past either end only a tenth of what is left closes each frame, with no run-on.
    for (double over : {100.0, -100.0}) {
        const double end = over > 0 ? menu->getMaxOffset() : 0;
        menu->setScrollOffsetWithoutSwing(end + over);
        double left = over;
        for (int i = 0; i < 30; ++i) {
            // An overshoot of 100 becomes 90, then 81, and about 4.2 after thirty frames. The
            // fling above still had speed left, so exact agreement here also shows that it no
            // longer counts past an end.
            frame();
            left *= 0.9;
            EXPECT_NEAR(menu->scrollOffset() - end, left, 1e-9);
        }
    }
}

// With one board both ends are at 0, so a drag to either side is an overshoot and the row must
// come back however far it was pulled.
TEST_F(TitleSceneryTest, ASingleAreaAlwaysSpringsBackToItsBoard) {
    initMenu({"AREA4"});
    EXPECT_EQ(menu->getMaxOffset(), 0);
    menu->changeState(AreaMenu::SCROLLABLE);
    stage.begin(360, 900);
    frame();
    stage.move(200, 900);
    frame();
    stage.end(200, 900);
    frame();
    EXPECT_GT(menu->scrollOffset(), 100);
    // Even from the full 160 units of the drag, two hundred frames at 0.9 leave about 1e-7, below
    // the tolerance.
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_NEAR(menu->scrollOffset(), 0, 1e-6);
}

// The second finger lands before a frame has run, and the press must already be gone by then.
// Lifting the fingers one after the other leaves one alone on the board for a moment; its release
// must not count as a tap either.
TEST_F(TitleSceneryTest, TwoFingersNeitherPressNorChoose) {
    initMenu();
    menu->changeState(AreaMenu::SCROLLABLE);
    std::string chosen;
    menu->addEventListener(AreaMenuBoard::SELECT_WORLD, [&chosen](platform::Event&) { chosen = "chosen"; });
    frame();
    const platform::Point on = onStage(0, 40);
    stage.begin(on.x, on.y, 0);
    stage.begin(on.x + 5, on.y, 1);
    EXPECT_FALSE(menu->boards()[0]->pressed());
    stage.end(on.x, on.y, 0);
    stage.end(on.x + 5, on.y, 1);
    frame();
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(menu->selectedIndex(), -1);
}

// The menu notes the choice and starts the nod when the board is tapped; the glide is checked
// after the test itself switches to the selected state.
TEST_F(TitleSceneryTest, TheChosenBoardGlidesToTheCentreAndNodsAlone) {
    initMenu();
    menu->changeState(AreaMenu::SCROLLABLE);
    menu->setScrollByAreaId(1);
    frame();
    // Board 2 hangs right of the centre: tap it where it is.
    const AreaMenuBoard& target = *menu->boards()[2];
    const platform::Point on = stage.centreOf(*target.spriteBoard());
    stage.tap(on.x, on.y);
    ASSERT_EQ(menu->selectedIndex(), 2);
    EXPECT_DOUBLE_EQ(target.zSwing(), 0.1);
    menu->changeState(AreaMenu::AREA_SELECTED);
    // The test keeps its own copy of the motion. The offset closes a tenth of the way to 560 each
    // frame: 280, 308, 333.2. The nod is a damped spring: t = 0.1 * 0.98 = 0.098 in the first
    // frame, then (0.098 - 0.00392) * 0.98 = 0.0921984, and the board's turn r is their running
    // sum.
    double s = menu->scrollOffset(), t = 0.1, r = 0;
    for (int i = 0; i < 40; ++i) {
        frame();
        s = 0.9 * s + 0.1 * 560;
        t = (t - 0.04 * r) * 0.98;
        r += t;
        EXPECT_NEAR(menu->scrollOffset(), s, 1e-9);
        EXPECT_NEAR(target.rotationX(), r, 1e-12);
        for (std::size_t k = 0; k < menu->boards().size(); ++k)
            if (k != 2) {
                EXPECT_EQ(menu->boards()[k]->rotationX(), 0);
            }
    }
    // About 280 * 0.9^40 = 4.1 units are still missing after forty frames, hence the wide
    // tolerance.
    EXPECT_NEAR(menu->scrollOffset(), 560, 10);
    // A choice outside "scrollable" is not the menu's to record.
    auto other = std::make_shared<AreaMenu>();
    menu = other;
    initMenu();
    menu->changeState(AreaMenu::AUTO_SCROLL);
    // Boards take no touches while the menu scrolls by itself, so the event is sent by hand,
    // bubbling up as a tap would send it.
    menu->boards()[0]->dispatchEventWith(AreaMenuBoard::SELECT_WORLD, nlohmann::json{{"areaId", "AREA1"}}, true);
    EXPECT_EQ(menu->selectedIndex(), -1);
}

// Without initMenu there are no boards. The offset of 50 then neither springs back nor swings,
// though the state is scrollable and a jump was made.
TEST_F(TitleSceneryTest, AnEmptyMenuDoesNothingAndAMissingPictureIsNamed) {
    menu->changeState(AreaMenu::SCROLLABLE);
    menu->setScrollOffset(50);
    frame();
    EXPECT_EQ(menu->scrollOffset(), 50);
    EXPECT_EQ(menu->swingAngle(), 0);
    // An area the system group has no icon or label for still gets its board, with the
    // placeholder in their place and a warning that names them.
    testsupport::LogRecorder log(platform::Log::Level::Warning);
    AreaMenuBoard board("AREA9", 0.5);
    EXPECT_EQ(board.id(), "AREA9");
    EXPECT_TRUE(log.contains("ICON_AREA9"));
    EXPECT_TRUE(log.contains("LABEL_AREA9"));
    EXPECT_FALSE(log.contains("TITLE_NUM_5")) << "the digits are there";
}

}  // namespace
