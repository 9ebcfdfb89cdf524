/*
 * Drives a scrolling list and a tap button with scripted touches and checks offsets, events, row
 * views and finally drawn pixels. A touch put on the stage takes effect when the controller's
 * `update` runs, so the tests step the controller after their touches. `List` turns a run of
 * integers into `Row` cells, which count how often they are shown and cancelled. A settled scroll
 * offset is 0 at the top and falls to the area's height minus the content's height at the end, so
 * it is never positive.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/SimpleButtonController.h"
#include "ui/layout/AbstractTableCellController.h"
#include "ui/layout/AbstractTableViewController.h"
#include "ui/layout/TableViewEvent.h"

using namespace rabbit;

namespace {

constexpr double ROW_HEIGHT = 100;
const platform::Rectangle AREA(50, 200, 400, 500);  // five rows fit

// A row of the given height showing a coloured quad; counts its shows and cancels.
struct Row : AbstractTableCellController {
    explicit Row(std::any data) : AbstractTableCellController(std::move(data)) {}
    int shows = 0;
    int cancels = 0;

protected:
    // Builds the view afresh from the row's data, which has to hold exactly an int for the
    // any_cast. The quad is 4 units shorter than the row, which leaves a gap, and its colour tells
    // the rows apart: row 2 gets 0x3070C0 + 0x3000 = 0x30A0C0.
    void onShow() override {
        ++shows;
        _view = std::make_shared<platform::Quad>(AREA.width, ROW_HEIGHT - 4, 0x3070C0 + std::any_cast<int>(_data) * 0x1800);
    }
    void onCancel() override {
        ++cancels;
        AbstractTableCellController::onCancel();
    }
    // The layout spans the full 100 units, not the quad's 96, so rows stand at multiples of 100.
    platform::Rectangle localLayout() const override { return {0, 0, AREA.width, ROW_HEIGHT}; }
};

struct List : AbstractTableViewController {
    // build() has to run in this body: it calls initCells, and during the base constructor a
    // virtual call would not yet reach the override below.
    explicit List(int rows) : AbstractTableViewController(makeList(rows), AREA) { build(); }
    static std::shared_ptr<const AbstractTableViewController::List> makeList(int rows) {
        auto l = std::make_shared<AbstractTableViewController::List>();
        for (int i = 0; i < rows; ++i) l->push_back(i);
        return l;
    }
    // The unchecked cast holds because initCells puts nothing but Row objects into `cells`. The
    // index is not checked either.
    Row& row(int i) { return static_cast<Row&>(*cells[std::size_t(i)]); }
    std::vector<std::string> events;

protected:
    void initCells() override {
        for (const auto& d : *_list) cells.push_back(std::make_shared<Row>(d));
        // The listeners write into one list, so `events` also keeps the order of arrival. The name
        // is captured by value because the loop variable is gone when an event comes.
        for (auto e : {BEGAN, MOVED, ENDED})
            addEventListener(e, [this, e](platform::Event&) { events.push_back(e); });
    }
};

struct TableViewTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TouchStage stage;
    std::unique_ptr<List> list;

    void make(int rows) {
        list = std::make_unique<List>(rows);
        stage.root->addChild(list->getView());
    }
    void frame() {
        // Touches and scrolling are settled first, so the drawing that follows uses this step's
        // offset.
        list->update();
        list->draw();
    }
    ~TableViewTest() override {
        // `list` stays null in a test that never calls make().
        if (list) list->dispose();
    }
};

TEST_F(TableViewTest, AnEmptyListDoesNothingAndShowsNoArrow) {
    make(0);
    stage.begin(100, 300);
    frame();
    // The finger travels 100 units, far more than a drag needs, yet without rows there is nothing
    // to scroll.
    stage.move(100, 200);
    frame();
    EXPECT_DOUBLE_EQ(list->getScrollOffset(), 0);
    EXPECT_DOUBLE_EQ(list->getTopArrow()->alpha(), 0);
    EXPECT_DOUBLE_EQ(list->getBottomArrow()->alpha(), 0);
}

TEST_F(TableViewTest, AShortListRestsAtTheTopShowsEveryRowAndNoArrow) {
    make(3);
    frame();
    stage.begin(100, 400);
    frame();
    // Three rows fill 300 of the 500 units, so the bottom limit would be 500 - 300 = 200, above
    // the top limit of 0. The finger moves up 200 units and the list must still rest at 0.
    for (int y = 390; y >= 200; y -= 10) {
        stage.move(100, y);
        frame();
    }
    EXPECT_DOUBLE_EQ(list->getScrollOffset(), 0) << "the top clamp wins";
    EXPECT_EQ(list->getVisibleStartIndex(), 0);
    EXPECT_EQ(list->getVisibleEndIndex(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NE(list->row(i).view(), nullptr);
    EXPECT_DOUBLE_EQ(list->getBottomArrow()->alpha(), 0);
}

TEST_F(TableViewTest, ADragBeginsOnlyBeyondTwentyUnitsAndCancelsEveryRowOnce) {
    make(8);
    frame();
    stage.begin(100, 600);
    frame();
    stage.move(100, 580);  // exactly 20
    frame();
    EXPECT_TRUE(list->events.empty());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list->row(i).cancels, 0);
    // The distance from the start is now 600 - 579.5 = 20.5, the first beyond 20. This step
    // reports "began" alone, without a "moved".
    stage.move(100, 579.5);
    frame();
    EXPECT_EQ(list->events, std::vector<std::string>{"began"});
    // Rows 5 to 7 lie below the visible five and are cancelled too.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list->row(i).cancels, 1);
    stage.move(100, 560);
    frame();
    stage.move(100, 559.5);  // half a unit: no "moved"
    frame();
    stage.end(100, 559.5);
    frame();
    EXPECT_EQ(list->events, (std::vector<std::string>{"began", "moved", "ended"}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list->row(i).cancels, 1);
}

TEST_F(TableViewTest, AFlingGlidesOnAtVelocityOverOnePointOneUntilAnEndStopsIt) {
    make(30);
    frame();
    stage.begin(100, 600);
    frame();
    stage.move(100, 570);
    frame();
    stage.move(100, 540);
    frame();
    // The velocity is the travel of the last step, 540 - 570 = -30. Negative values scroll towards
    // the end of the list.
    const double v = list->getScrollVelocity();
    EXPECT_DOUBLE_EQ(v, -30);
    stage.end(100, 540);
    double offset = list->getScrollOffset(), expected = v;
    for (int i = 0; i < 5; ++i) {
        frame();
        // The division comes before the step: the first glide moves 30 / 1.1, about 27.27, and the
        // second about 24.79.
        expected /= 1.1;
        EXPECT_NEAR(list->getScrollOffset() - offset, expected, 1e-9);
        offset = list->getScrollOffset();
    }
    // Far beyond the end: the bottom clamp stops it at once.
    list->setScrollOffset(-1e6);
    frame();
    // Thirty rows are 3000 units high, so the lowest offset is 500 - 3000 = -2500.
    EXPECT_DOUBLE_EQ(list->getScrollOffset(), AREA.height - 30 * ROW_HEIGHT);
    EXPECT_DOUBLE_EQ(list->getScrollVelocity(), 0);
    EXPECT_DOUBLE_EQ(list->getBottomArrow()->alpha(), 0);
    EXPECT_DOUBLE_EQ(list->getTopArrow()->alpha(), 1);
}

TEST_F(TableViewTest, AnOffsetSetBeyondAnEndIsClampedByTheFirstUpdate) {
    make(10);
    // Ten rows allow offsets from 500 - 1000 = -500 up to 0, so 250 is too high and -5000 too low.
    list->setScrollOffset(250);
    frame();
    EXPECT_DOUBLE_EQ(list->getScrollOffset(), 0);
    list->setScrollOffset(-5000);
    frame();
    EXPECT_DOUBLE_EQ(list->getScrollOffset(), AREA.height - 10 * ROW_HEIGHT);
}

TEST_F(TableViewTest, OnlyVisibleRowsOwnViewsAndARowScrolledBackBuildsANewOne) {
    make(12);
    frame();
    // The end index is one past the last visible row: rows 0 to 4 fill the area, and row 5 has no
    // view yet.
    EXPECT_EQ(list->getVisibleEndIndex(), 5);
    EXPECT_EQ(list->row(5).view(), nullptr);
    // Holding this pointer keeps the view's memory after its disposal, so isDisposed() can still
    // be asked and the rebuilt view cannot get the same address.
    auto first = list->row(0).view();
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->y(), 0);
    list->setScrollOffset(-350);
    frame();
    // Row i starts at i * 100 - 350. Row 2 ends at -50 and is out, row 3 is cut at the top, and
    // row 8 starts at 450, so six rows are partly or fully visible.
    EXPECT_EQ(list->getVisibleStartIndex(), 3);
    EXPECT_EQ(list->getVisibleEndIndex(), 9);
    EXPECT_EQ(list->row(0).view(), nullptr) << "scrolled out: its view is gone";
    EXPECT_TRUE(first->isDisposed());
    EXPECT_DOUBLE_EQ(list->row(3).view()->y(), -50);
    EXPECT_DOUBLE_EQ(list->getTopArrow()->alpha(), 1);
    // At -40 the lower part of row 0 is back inside the area, so its second view is built here.
    // The step to 0 keeps that view, which is why `shows` ends at 2 and not 3.
    list->setScrollOffset(-40);
    frame();
    EXPECT_NEAR(list->getTopArrow()->alpha(), 0.4, 1e-9);
    list->setScrollOffset(0);
    frame();
    EXPECT_EQ(list->row(0).shows, 2) << "built again from its data";
    EXPECT_NE(list->row(0).view(), first);
}

TEST_F(TableViewTest, TappingARowSendsItsSelectedEventWithItsData) {
    make(6);
    frame();
    std::vector<int> selected;
    // The listeners refer to `selected` and to the list's own cell pointers, so both have to stay
    // in place while taps are sent.
    for (auto& c : list->getCells())
        c->addEventListener(TableViewEvent::SELECTED, [&](platform::Event& e) {
            auto& t = dynamic_cast<TableViewEvent&>(e);
            EXPECT_EQ(t.targetCell, c.get());
            selected.push_back(std::any_cast<int>(t.data()));
        });
    // Row 2's quad covers y 400 to 496, so the touch at 440 is inside it.
    stage.begin(150, AREA.y + 2 * ROW_HEIGHT + 40);
    frame();
    EXPECT_DOUBLE_EQ(list->row(2).view()->scaleX(), 1.2) << "pressed";
    stage.end(150, AREA.y + 2 * ROW_HEIGHT + 40);
    frame();
    EXPECT_EQ(selected, std::vector<int>{2});
    EXPECT_DOUBLE_EQ(list->row(2).view()->scaleX(), 1);
    // A drag over a row cancels its tap.
    stage.begin(150, AREA.y + 40);
    frame();
    // The finger has moved 50 units, enough for a drag, but 290 is still on row 0's quad, 200 to
    // 296. Without the cancel this release would count as a tap.
    stage.move(150, AREA.y + 90);
    frame();
    stage.end(150, AREA.y + 90);
    frame();
    EXPECT_EQ(selected, std::vector<int>{2});
}

TEST_F(TableViewTest, MissingPartsAreTheDocumentedErrors) {
    try {
        struct Bare : AbstractTableViewController {
            // Bare never calls build(), so the null list is refused by the base constructor
            // itself.
            Bare() : AbstractTableViewController(nullptr, AREA) {}
        } bare;
        ADD_FAILURE();
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(), "与えられた list が null です");
    }
    struct NoCells : AbstractTableViewController {
        // The list is empty, and initCells is still called, so a missing override shows up even
        // without rows.
        NoCells() : AbstractTableViewController(std::make_shared<AbstractTableViewController::List>(), AREA) { build(); }
    };
    try {
        NoCells n;
        ADD_FAILURE();
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(), "AbstractTableViewController.initCells must be overrided.");
    }
    AbstractTableCellController bareRow(1);
    try {
        bareRow.showAndGetView();
        ADD_FAILURE();
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(), "AbstractTableCellController.onShow must be overrided.");
    }
    // A cell has to supply its layout as well as its view; asking for either without an override
    // throws.
    EXPECT_THROW(bareRow.getLocalLayout(), platform::Error);
}

// The icon covers 300 to 400 on both axes, so a touch at (350, 350) hits it and one at (600, 600)
// misses. `fired` collects the data sent with a trigger, which is the string the button was built
// with.
struct TapControllerTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TouchStage stage;
    SimpleButtonController button{std::string("ITEM")};
    std::vector<std::string> fired;
    std::shared_ptr<platform::Quad> icon = std::make_shared<platform::Quad>(100, 100);
    TapControllerTest() {
        icon->setPosition(300, 300);
        stage.root->addChild(icon);
        button.registerView(icon);
        button.addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event& e) {
            fired.push_back(*e.dataAs<std::string>());
        });
    }
};

TEST_F(TapControllerTest, ATapInsideFiresAndAReleaseOutsideCancels) {
    stage.begin(350, 350);
    button.update();
    EXPECT_DOUBLE_EQ(icon->scaleX(), 1.2);
    stage.end(350, 350);
    button.update();
    EXPECT_EQ(fired, std::vector<std::string>{"ITEM"});
    EXPECT_DOUBLE_EQ(icon->scaleX(), 1);
    stage.begin(350, 350);
    button.update();
    // The move and the release are both handled by the one update that follows.
    stage.move(600, 600);
    stage.end(600, 600);
    button.update();
    EXPECT_EQ(fired.size(), 1u) << "released outside: cancelled";
    EXPECT_DOUBLE_EQ(icon->scaleX(), 1);
}

TEST_F(TapControllerTest, ATouchCancelledWhileDownSendsNothingAtItsRelease) {
    stage.begin(350, 350);
    button.update();
    // The scale returns at once, without an update. The finger is still down, and the next update
    // must not take it for a new press, or the release would fire.
    button.cancel();
    EXPECT_DOUBLE_EQ(icon->scaleX(), 1);
    button.update();
    stage.end(350, 350);
    button.update();
    EXPECT_TRUE(fired.empty());
    stage.begin(350, 350);
    button.update();
    stage.end(350, 350);
    button.update();
    EXPECT_EQ(fired.size(), 1u) << "idle again";
}

TEST_F(TapControllerTest, DisposeFreesTheRegisteredObject) {
    button.dispose();
    // The registered view goes with the button: it is disposed and taken off the stage although
    // the test still holds a pointer to it.
    EXPECT_TRUE(icon->isDisposed());
    EXPECT_EQ(icon->parent(), nullptr);
    button.update();  // nothing after dispose
}


// A list scrolled part-way, drawn with the sample content's arrows: rows cut at the area's
// edges, both arrows lit.
TEST(TableViewRenderTest, AScrolledListIsCutAtItsAreaAndShowsBothArrows) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    constexpr unsigned BACKDROP = 0x507090;
    testsupport::Snapshot snapshot({0, 0, 714, 1280}, 0.5, BACKDROP);
    testsupport::SampleSystemGroup group;
    testsupport::TouchStage stage;
    List list(12);
    stage.root->addChild(list.getView());
    // A finger drags the list up and lets go; it glides to a stop.
    list.update();
    stage.begin(100, 650);
    // Nine moves of 30 units make 270. Each update runs before its move and so handles the
    // previous position; the last move and the release are left to the first update of the glide.
    for (double y = 620; y >= 380; y -= 30) {
        list.update();
        stage.move(100, y);
    }
    stage.end(100, 380);
    // The limit of 200 steps ends the loop even if the velocity never becomes exactly 0.
    for (int i = 0; i < 200 && list.getScrollVelocity() != 0; ++i) {
        list.update();
        list.draw();
    }
    list.update();
    list.draw();
    const double offset = list.getScrollOffset();
    // The offset must lie between 500 - 1200 = -700 and -150, away from both ends, because an
    // arrow goes dark when the list rests at its end.
    ASSERT_LT(offset, -150) << "scrolled";
    ASSERT_GT(offset, AREA.height - 12 * ROW_HEIGHT) << "not to the end";
    auto picture = snapshot.take(*stage.root, "table-view-scrolled.png");
    // Where each visible row stands, its own colour, inside the area only.
    for (int i = list.getVisibleStartIndex(); i < list.getVisibleEndIndex(); ++i) {
        const double top = AREA.y + i * ROW_HEIGHT + offset;
        const double middle = top + (ROW_HEIGHT - 4) / 2;
        // A row cut so far that its middle lies outside the area, or within 2 units of its edge,
        // has no point to sample there.
        if (middle <= AREA.y + 2 || middle >= AREA.y + AREA.height - 2) continue;
        SCOPED_TRACE(i);
        // The sample is taken 8 units from the left edge, well away from the arrows at the centre.
        EXPECT_EQ(snapshot.at(picture, AREA.x + 8, middle), 0x3070C0u + unsigned(i) * 0x1800u);
    }
    EXPECT_EQ(snapshot.at(picture, AREA.x + 8, AREA.y - 4), BACKDROP) << "cut at the top";
    EXPECT_EQ(snapshot.at(picture, AREA.x + 8, AREA.y + AREA.height + 4), BACKDROP) << "cut at the bottom";
    const double middle = AREA.x + AREA.width / 2;
    EXPECT_NE(snapshot.at(picture, middle, AREA.y - 15), BACKDROP) << "the top arrow";
    EXPECT_NE(snapshot.at(picture, middle, AREA.y + AREA.height + 13), BACKDROP) << "the bottom arrow";
    // No fixture cleans up here, so the test disposes the list itself.
    list.dispose();
}

}  // namespace
