/*
 * Builds the item-shop window from made-up menu answers and checks its rows, its button presses
 * and the choices it hands back. menuAnswer turns short Offer records into the JSON that the
 * window reads; the fixture's shop() opens the window on the touch stage, and row() gives typed
 * access to one line of the list. Presses go in through the stage, then the window's update()
 * runs, and only after that are the collected choices checked. Other tests call setup() again on
 * an open window or sample pixels of a rendered picture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "shop/display/ShopItemListCellController.h"
#include "shop/display/ShopItemListController.h"
#include "support/kit/ListWindowFixture.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ShopItemWindow.h"
#include "ui/window/WindowEvent.h"

using namespace rabbit;
using Json = nlohmann::json;
using Choice = ShopItemListCellController::Choice;

namespace {

// One menu entry, reduced to what varies between tests; menuAnswer derives the name and price from
// it.
struct Offer {
    const char* key;
    int index;
    const char* icon;
    const char* status;  // null: missing from "commodity_status"
};

Json menuAnswer(const std::vector<Offer>& offers) {
    Json answer = {{"result_code", 0}, {"menu", Json::object()}, {"commodity_status", Json::object()}};
    for (const Offer& o : offers) {
        // The price follows from the index, so tests can predict it: index 1 costs 5 * 2 = 10 and
        // index 3 costs 5 * 4 = 20.
        answer["menu"][o.key] = {{"name", std::string("もち ") + o.key}, {"index", o.index}, {"icon_id", o.icon},
                                 {"price", 5 * (o.index + 1)}, {"contents", {"ITEM_KASHIWA"}}};
        if (o.status) answer["commodity_status"][o.key] = o.status;
    }
    return answer;
}

// Members are built from top to bottom and destroyed in reverse, so the loop must stay above the
// tween clock, which is constructed from it.
struct ShopItemWindowTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock tweens{loop};
    testsupport::Snapshot snapshot;  // before the pictures
    testsupport::SampleSystemGroup group;
    testsupport::TouchStage stage;

    void seconds(double s) { loop.advance(s * 1000); }
    testsupport::ListWindowFixture<ShopItemWindow, Choice> shown;
    // A reference to the fixture's own list, not a copy; it must be declared after shown, which it
    // binds to.
    std::vector<Choice>& choices = shown.choices;
    std::shared_ptr<ShopItemWindow> shop(const Json& answer) { return shown.show(stage, loop, answer); }
    // A wrong index or a cell of another type throws here, which ends the test instead of reading
    // a bad reference.
    static ShopItemListCellController& row(ShopItemWindow& w, std::size_t i) {
        return dynamic_cast<ShopItemListCellController&>(*w.menu()->getCells().at(i));
    }
};

TEST_F(ShopItemWindowTest, EachStatusDecidesWhatTheButtonReportsAndHowTheRowLooks) {
    struct Case {
        const char* status;
        bool shown;
        double alpha;
        bool exchangeLabel;
        bool reports;
        bool rubyLess;
    };
    // LESS looks dimmed like FULL but keeps the exchange label and still reports, with rubyLess
    // set. An unknown status and a missing one both hide the row.
    const Case cases[] = {
        {"CAN_BUY", true, 1, true, true, false},
        {"FULL", true, 0.6, false, false, false},
        {"LESS", true, 0.6, true, true, true},
        {"SOLD_OUT", false, 0, false, false, false},
        {nullptr, false, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status ? c.status : "no status");
        // All cases share one fixture, so choices left by the previous case would spoil the counts
        // below.
        choices.clear();
        // The second offer can always be bought; its position shows whether the first row still
        // takes up its space when hidden.
        auto w = shop(menuAnswer({{"skim_1", 1, "ICON_SKIM", c.status}, {"balloon_1", 2, "ICON_BALLOON", "CAN_BUY"}}));
        auto& r = row(*w, 0);
        EXPECT_EQ(r.column()->visible(), c.shown);
        EXPECT_DOUBLE_EQ(w->menu()->getCells()[1]->view()->y(), 140) << "the slot keeps its height";
        if (c.shown) {
            EXPECT_DOUBLE_EQ(r.exchangeButton()->alpha(), c.alpha);
            EXPECT_EQ(r.exchangeLabel()->visible(), c.exchangeLabel);
            EXPECT_EQ(r.fullLabel()->visible(), !c.exchangeLabel);
            EXPECT_TRUE(r.exchangeButton()->touchable()) << "even a full offer gives its press feedback";
            const platform::Point p = testsupport::TouchStage::centreOf(*r.exchangeButton());
            // Press and release are sent separately so that the pressed state can be seen between
            // them; a single tap would skip it.
            stage.begin(p.x, p.y);
            EXPECT_TRUE(r.exchangeButton()->isPressed());
            stage.end(p.x, p.y);
        }
        // Runs for hidden rows too, where no press was sent, so the empty choices are checked
        // after the same step.
        w->update();
        if (c.reports) {
            ASSERT_EQ(choices.size(), 1u);
            EXPECT_EQ(choices[0].rubyLess, c.rubyLess);
            if (c.rubyLess) {
                // A choice made with too few rubies carries no commodity, so its receiver must
                // look at rubyLess before using the pointer.
                EXPECT_EQ(choices[0].commodity, nullptr) << "only rubies can be offered";
            } else {
                ASSERT_NE(choices[0].commodity, nullptr);
                EXPECT_EQ(choices[0].commodity->key, "skim_1");
                EXPECT_EQ(choices[0].commodity->price, 10);
            }
        } else {
            EXPECT_TRUE(choices.empty());
        }
        // Closes this window before the next case opens its own on the same stage.
        w->dispose();
    }
}

TEST_F(ShopItemWindowTest, OffersAreListedByIndexAndShowTheirNameAndPrice) {
    auto w = shop(menuAnswer({{"c", 3, "ICON_SKATE", "CAN_BUY"}, {"a", 1, "ICON_SKIM", "CAN_BUY"}, {"b", 2, "ICON_BALLOON", "CAN_BUY"}}));
    ASSERT_EQ(w->menu()->getCells().size(), 3u);
    EXPECT_EQ(row(*w, 0).commodity().key, "a");
    EXPECT_EQ(row(*w, 1).commodity().key, "b");
    EXPECT_EQ(row(*w, 2).commodity().key, "c");
    EXPECT_EQ(row(*w, 2).column()->textField("textTitle")->text(), "もち c");
    // Offer "c" has index 3, hence 5 * (3 + 1) = 20.
    EXPECT_EQ(row(*w, 2).column()->textField("textCost")->text(), "20");
    EXPECT_DOUBLE_EQ(w->y(), -20);
}

TEST_F(ShopItemWindowTest, AnEmptyMenuListsNothingAndChoosesNothing) {
    auto w = shop(menuAnswer({}));
    EXPECT_TRUE(w->menu()->getCells().empty());
    // With no cell to aim at, the tap goes to the middle of a 714 by 1280 area.
    stage.tap(357, 640);
    w->update();
    EXPECT_TRUE(choices.empty());
}

TEST_F(ShopItemWindowTest, ARebuildAfterAPurchaseKeepsTheScrollPositionAndABadAnswerKeepsTheList) {
    std::vector<Offer> offers;
    const char* keys[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    // Nine rows at 140 each make a list 1260 tall, which gives it room to scroll.
    for (int i = 0; i < 9; ++i) offers.push_back({keys[i], i, "ICON_ALL", "CAN_BUY"});
    auto w = shop(menuAnswer(offers));
    w->menu()->setScrollOffset(-300);
    w->update();
    // The offset is read back after update() instead of assuming -300, so the test compares with
    // whatever position the list settled on.
    const double offset = w->menu()->getScrollOffset();
    // Holding the old view keeps it alive past the rebuild, so its missing parent can be checked
    // below.
    auto oldView = w->menu()->getView();
    offers[4].status = "FULL";
    // The same window takes the new answer: it replaces the list view but must carry the scroll
    // offset over.
    w->setup(menuAnswer(offers));
    w->update();
    EXPECT_EQ(oldView->parent(), nullptr);
    EXPECT_DOUBLE_EQ(w->menu()->getScrollOffset(), offset);
    EXPECT_EQ(row(*w, 4).commodity().status, "FULL");
    auto list = w->menu();
    Json broken = menuAnswer(offers);
    broken["menu"]["a"]["price"] = "many";
    broken["menu"]["a"]["contents"] = 3;
    EXPECT_THROW(w->setup(broken), platform::Error);
    // The same list object must still be in place, so a failing setup() may not drop the old list
    // before the new answer has been read.
    EXPECT_EQ(w->menu(), list);
}

// The item shop with each status: one to buy, a full one, one too dear, one not offered.
TEST_F(ShopItemWindowTest, TheShopDraws) {
    // Added before the window so that it is drawn behind it.
    stage.root->addChild(std::make_shared<platform::Quad>(714, 1280, 0x88CC88));
    auto w = shop(menuAnswer({{"all_1", 0, "ICON_ALL", "CAN_BUY"},
                              {"skim_1", 1, "ICON_SKIM", "FULL"},
                              {"balloon_1", 2, "ICON_BALLOON", "LESS"},
                              {"skate_1", 3, "ICON_SKATE", "HIDDEN"},
                              {"cloud_1", 4, "ICON_CLOUD", "CAN_BUY"},
                              {"pestle_1", 5, "ICON_PESTLE", "CAN_BUY"}}));
    auto picture = snapshot.take(*stage.root, "shop-item.png");
    // Rows are light panels; the slot of the offer not shown lets the blue frame through.
    const auto& cells = w->menu()->getCells();
    // Bounds are taken relative to the stage root because the picture is drawn from that root and
    // sampled in its coordinates.
    const auto shown = cells[2]->view()->getBounds(stage.root.get());
    const double x = shown.x + 300;
    const double top = cells[2]->view()->getBounds(stage.root.get()).y;
    // Rows are 140 tall, so top + 70 is the middle of the third row and top + 210 the middle of
    // the fourth, whose "HIDDEN" status keeps it from being shown.
    const unsigned panel = snapshot.at(picture, x, top + 70), gap = snapshot.at(picture, x, top + 140 + 70);
    // Shifting by 16 and masking keeps the red part of the colour, which is high on a light panel
    // and low on blue.
    EXPECT_GT((panel >> 16) & 0xFF, 0xD0u) << "a row's panel";
    EXPECT_LT((gap >> 16) & 0xFF, 0xA0u) << "the empty slot";
}

}  // namespace
