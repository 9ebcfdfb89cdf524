/*
 * Feeds made-up menu answers to the ruby shop window and checks the rows it builds, the choices it
 * reports, the pages it opens and how it looks. An answer from menuAnswer() goes through the
 * fixture's shop(), which shows the window on a touch stage, and taps then land in the shared list
 * of choices or in a recording browser. The event loop runs on a manual clock, so time moves only
 * when a test advances it. Tests that show several windows empty the choices and dispose of each
 * window before the next.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/AppInfo.h"
#include "payment/ProductStatus.h"
#include "payment/display/ShopRubyLawShikinKessaiCellController.h"
#include "payment/display/ShopRubyLawTokushoCellController.h"
#include "payment/display/ShopRubyListCellController.h"
#include "payment/display/ShopRubyListController.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/native/RecordingBrowser.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/kit/ListWindowFixture.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ShopRubyWindow.h"
#include "ui/window/WindowEvent.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// One pack of a menu answer. The index gives its place in the list and, in menuAnswer(), its price
// too.
struct Pack {
    const char* key;
    int index;
    const char* icon;
    const char* status;  // null: missing from "product_status"
};

// A null age group leaves the field out of the answer altogether, which is how a test gets an
// answer without one.
Json menuAnswer(const std::vector<Pack>& packs, const Json& ageGroup = 3) {
    Json answer = {{"result_code", 0}, {"menu", Json::object()}, {"product_status", Json::object()}};
    if (!ageGroup.is_null()) answer["age_group"] = ageGroup;
    for (const Pack& p : packs) {
        // The price follows from the index, so each place has its own: index 0 gives ¥120, index 1
        // gives ¥240.
        answer["menu"][p.key] = {{"name", std::string("ルビー") + p.key}, {"index", p.index}, {"asset_id", "SHOP"},
                                 {"subtexture_id", p.icon}, {"price", "¥" + std::to_string(120 * (p.index + 1))}};
        if (p.status) answer["product_status"][p.key] = p.status;
    }
    return answer;
}

// Members are built from top to bottom and destroyed in reverse, so their order matters: the loop
// comes before the tweens that use it, and the snapshot before the group that loads pictures.
struct ShopRubyWindowTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock tweens{loop};
    testsupport::Snapshot snapshot;  // before the pictures
    testsupport::SampleSystemGroup group;
    testsupport::TouchStage stage;
    platform::RecordingBrowser* browser = nullptr;
    std::unique_ptr<platform::Browser> oldBrowser;

    ShopRubyWindowTest() {
        // The plain pointer is taken before ownership moves to install(), and is good for as long
        // as this browser stays installed. The browser that was there before is kept, to be put
        // back at the end.
        auto b = std::make_unique<platform::RecordingBrowser>();
        browser = b.get();
        oldBrowser = platform::Browser::install(std::move(b));
    }
    // Puts the earlier browser back, so that tests run later in the same process do not open their
    // pages in this one.
    ~ShopRubyWindowTest() override { platform::Browser::install(std::move(oldBrowser)); }

    // The loop counts in milliseconds.
    void seconds(double s) { loop.advance(s * 1000); }
    // Shown, dropped in and drawn once.
    testsupport::ListWindowFixture<ShopRubyWindow, ShopRubyListController::Choice> shown;
    std::vector<ShopRubyListController::Choice>& choices = shown.choices;
    std::shared_ptr<ShopRubyWindow> shop(const Json& answer) { return shown.show(stage, loop, answer); }
    // Throws when the index is past the end or the cell is one of the notices, so a wrong row ends
    // the test instead of being read as a pack.
    static ShopRubyListCellController& row(ShopRubyWindow& w, std::size_t i) {
        return dynamic_cast<ShopRubyListCellController&>(*w.menu()->getCells().at(i));
    }
};

TEST_F(ShopRubyWindowTest, PacksComeInIndexOrderThenThePaymentServicesAndTheCommercialNotices) {
    // Neither the order given here nor the order of the keys is the right one: sorted as text,
    // ruby_120 comes before ruby_55. Only sorting by index gives 10, 55, 120.
    auto w = shop(menuAnswer({{"ruby_120", 2, "RUBY_3", "CAN_BUY"}, {"ruby_10", 0, "RUBY_1", "CAN_BUY"}, {"ruby_55", 1, "RUBY_2", "CAN_BUY"}}));
    EXPECT_DOUBLE_EQ(w->y(), -20) << "20 above the standard place";
    const auto& cells = w->menu()->getCells();
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(row(*w, 0).product().key, "ruby_10");
    EXPECT_EQ(row(*w, 1).product().key, "ruby_55");
    EXPECT_EQ(row(*w, 2).product().key, "ruby_120");
    EXPECT_NE(dynamic_cast<ShopRubyLawShikinKessaiCellController*>(cells[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<ShopRubyLawTokushoCellController*>(cells[4].get()), nullptr);
    // 140 apart; the row shows its pack.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(cells[i]->view()->y(), 140.0 * double(i)) << i;
    EXPECT_EQ(row(*w, 1).column()->textField("textTitle")->text(), "ルビーruby_55");
    EXPECT_EQ(row(*w, 1).column()->textField("textCost")->text(), "¥240");
    const platform::Point* guide = row(*w, 1).column()->getGuidePointByName("guideIcon");
    // With the pivot at the icon's centre, x is where that centre stands, so it can be compared
    // with the guide point directly.
    EXPECT_DOUBLE_EQ(row(*w, 1).iconImage()->x(), guide->x);
    EXPECT_DOUBLE_EQ(row(*w, 1).iconImage()->pivotX(), 50) << "pivot at its centre";
}

TEST_F(ShopRubyWindowTest, AMenuWithoutPacksShowsTheTwoNoticesOnly) {
    auto w = shop(menuAnswer({}));
    const auto& cells = w->menu()->getCells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_NE(dynamic_cast<ShopRubyLawShikinKessaiCellController*>(cells[0].get()), nullptr) << "payment services first";
    EXPECT_NE(dynamic_cast<ShopRubyLawTokushoCellController*>(cells[1].get()), nullptr);
    EXPECT_NE(cells[0]->view(), nullptr);
    EXPECT_NE(cells[1]->view(), nullptr);
}

TEST_F(ShopRubyWindowTest, OnlyPacksThatCanBeBoughtOrNeedTheBirthdayChooseWithTheAnswersAgeGroup) {
    struct Case {
        const char* status;
        bool chooses;
    };
    // A status the game does not know and a missing one both count as not for sale, just like an
    // explicit refusal.
    const Case cases[] = {{ProductStatus::CAN_BUY, true},
                          {ProductStatus::AGE_AUTH, true},
                          {ProductStatus::CANNOT_BUY, false},
                          {"SOLD_OUT", false},
                          {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status ? c.status : "no status");
        choices.clear();
        // Age group 1 differs from the helper's default of 3, so the value checked below must have
        // come from this answer.
        auto w = shop(menuAnswer({{"ruby_10", 0, "RUBY_1", c.status}}, 1));
        auto& r = row(*w, 0);
        // The button is tapped in every case, so a dimmed button is shown to ignore the touch and
        // not merely to look disabled.
        stage.tapOn(*r.buyButton());
        w->update();
        if (c.chooses) {
            ASSERT_EQ(choices.size(), 1u);
            EXPECT_EQ(choices[0].product.key, "ruby_10");
            EXPECT_EQ(choices[0].product.status, c.status);
            EXPECT_EQ(choices[0].age_group, 1);
            EXPECT_DOUBLE_EQ(r.buyButton()->alpha(), 1);
            EXPECT_EQ(r.buyButton()->filter(), nullptr);
        } else {
            EXPECT_TRUE(choices.empty());
            EXPECT_FALSE(r.buyButton()->touchable());
            EXPECT_DOUBLE_EQ(r.buyButton()->alpha(), 0.6);
            EXPECT_DOUBLE_EQ(r.iconImage()->alpha(), 0.6);
            EXPECT_NE(r.buyButton()->filter(), nullptr) << "greyed";
            EXPECT_NE(r.iconImage()->filter(), nullptr);
        }
        // Takes this window away before the next round shows its own on the same stage.
        w->dispose();
    }
}

TEST_F(ShopRubyWindowTest, TheChoicesAgeGroupIsTheAnswersAndAMissingOneIsZero) {
    struct Case {
        Json ageGroup;
        int expected;
    };
    // The group may come as a number or as text: "2" is read as 2. The null case has no such field
    // in the answer and gives 0.
    for (const Case& c : {Case{3, 3}, Case{"2", 2}, Case{nullptr, 0}}) {
        SCOPED_TRACE(c.ageGroup.dump());
        choices.clear();
        auto w = shop(menuAnswer({{"ruby_10", 0, "RUBY_1", "CAN_BUY"}}, c.ageGroup));
        stage.tapOn(*row(*w, 0).buyButton());
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].age_group, c.expected);
        w->dispose();
    }
}

TEST_F(ShopRubyWindowTest, TheNoticeButtonsOpenTheirDocumentsAndChooseNothing) {
    auto w = shop(menuAnswer({}));
    const auto& cells = w->menu()->getCells();
    // Both notices are handled through their common base class, which has the button and the row.
    auto& shikin = dynamic_cast<ShopRubyLawCellController&>(*cells[0]);
    auto& tokusho = dynamic_cast<ShopRubyLawCellController&>(*cells[1]);
    stage.tapOn(*shikin.tokushoButton());
    stage.tapOn(*tokusho.tokushoButton());
    // The row around the button opens the document too, which is why the first address appears
    // again as the third entry.
    stage.tapOn(*shikin.tokushoRow());
    w->update();
    EXPECT_EQ(browser->opened, (std::vector<std::string>{AppInfo::GAME_SERVER_ORIGIN() + "api/document/shikin",
                                                          AppInfo::GAME_SERVER_ORIGIN() + "api/document/tokusho",
                                                          AppInfo::GAME_SERVER_ORIGIN() + "api/document/shikin"}));
    EXPECT_TRUE(choices.empty());
}

TEST_F(ShopRubyWindowTest, ARebuildKeepsTheScrollPositionAndAnUnreadableAnswerKeepsTheList) {
    // Eight packs and two notices make ten rows of 140, or 1400 in height. That is more than the
    // 1280 of the screen, so there is something to scroll.
    std::vector<Pack> packs;
    const char* keys[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (int i = 0; i < 8; ++i) packs.push_back({keys[i], i, "RUBY_1", "CAN_BUY"});
    auto w = shop(menuAnswer(packs));
    // A drag scrolls the list, through the window's per-frame step.
    stage.begin(357, 800);
    w->update();
    // Ten moves of 30 each, from 800 up to 500. The window is stepped after each one, because the
    // list follows the finger in update().
    for (double y = 770; y >= 500; y -= 30) {
        stage.move(357, y);
        w->update();
    }
    stage.end(357, 500);
    // Lets any movement left after the release run out, so that the offset read next is one at
    // rest.
    for (int i = 0; i < 100; ++i) w->update();
    const double offset = w->menu()->getScrollOffset();
    ASSERT_LT(offset, -100) << "scrolled";
    // Holds on to the old view, so that its parent can still be asked for after the rebuild has
    // replaced it.
    auto oldView = w->menu()->getView();
    packs[0].status = "CANNOT_BUY";
    w->setup(menuAnswer(packs));
    EXPECT_EQ(oldView->parent(), nullptr) << "the old list is gone";
    w->update();
    EXPECT_DOUBLE_EQ(w->menu()->getScrollOffset(), offset);
    EXPECT_EQ(row(*w, 0).product().status, "CANNOT_BUY");
    auto list = w->menu();
    Json broken = menuAnswer(packs);
    // A number where the name should be text makes the answer unreadable. The same list object
    // must still be there afterwards, so setup() may not give up the old list before the new
    // answer has been read.
    broken["menu"]["a"]["name"] = 12;
    EXPECT_THROW(w->setup(broken), platform::Error);
    EXPECT_EQ(w->menu(), list);
}

// The shop with three packs (the dearest one not for sale), then scrolled to its notices.
TEST_F(ShopRubyWindowTest, TheShopDraws) {
    // Added before the window, so it lies behind it and fills the whole picture.
    stage.root->addChild(std::make_shared<platform::Quad>(714, 1280, 0x88CC88));
    std::vector<Pack> packs{{"ruby_10", 0, "RUBY_1", "CAN_BUY"}, {"ruby_55", 1, "RUBY_2", "AGE_AUTH"},
                            {"ruby_120", 2, "RUBY_3", "CANNOT_BUY"}, {"ruby_300", 3, "RUBY_3", "CAN_BUY"},
                            {"ruby_500", 4, "RUBY_3", "CAN_BUY"}, {"ruby_900", 5, "RUBY_3", "CAN_BUY"}};
    auto w = shop(menuAnswer(packs));
    auto picture = snapshot.take(*stage.root, "shop-ruby.png");
    // Picks a point 20 in from the button's left edge at half its height. The bounds are taken
    // relative to the root because the picture is of the root.
    auto at = [&](ShopRubyListCellController& r) {
        auto b = r.buyButton()->getBounds(stage.root.get());
        return snapshot.at(picture, b.x + 20, b.y + b.height / 2);
    };
    const unsigned open = at(row(*w, 0)), dimmed = at(row(*w, 2));
    // Colours are 0xRRGGBB, so shifting by 16 leaves the red part. An orange button has a lot of
    // red, and greying lowers it.
    EXPECT_GT((open >> 16) & 0xFF, 0xC0u) << "an orange button";
    EXPECT_LT((dimmed >> 16) & 0xFF, (open >> 16) & 0xFF) << "the pack not for sale is greyed";
    // Far beyond the end of the list. The steps that follow have to bring it back to where the
    // last row shows.
    w->menu()->setScrollOffset(-1e6);
    w->update();
    w->update();
    snapshot.take(*stage.root, "shop-ruby-notices.png");
    EXPECT_NE(w->menu()->getCells().back()->view(), nullptr) << "the last notice is in view";
}

}  // namespace
