// The map's item stock window: the stock per item, explanations on a tap, the shop button's
// bounce for an item the player lacks, the pulse of an owned one, a purchase, its one result and
// its picture. The window is stepped by hand, one update a frame.
#include <gtest/gtest.h>

#include "data/UserData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/kit/ItemWindowSteps.h"
#include "support/kit/SampleGameGroup.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/Badge.h"
#include "ui/window/ButtonType.h"
#include "ui/window/ItemStockWindow.h"
#include "ui/window/WindowEvent.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// Fixture that puts a stock window on a touch stage and records what it reports. Results gather in
// `results`, presses of the shop button in `shopTaps`. Members are destroyed in reverse order, so
// the stage, the sample assets and the clock outlive the reference to the window held in `w`.
struct ItemStockWindowTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock{loop};
    testsupport::Snapshot snapshot;  // before the pictures
    testsupport::SampleSystemGroup group{testsupport::playWindowSystemAssets()};
    testsupport::TouchStage stage;
    UserData userdata;
    std::vector<std::string> results;
    int shopTaps = 0;
    std::shared_ptr<ItemStockWindow> w;

    // The stock keys differ from the window's item ids: KASHIWA is skim, ICE skate, KINAKO pestle,
    // ISOBE balloon and TSUKIMI cloud. The counts cover none, one, two and a two-digit number.
    ItemStockWindowTest() { setStock({{"ITEM_KASHIWA", 1}, {"ITEM_ICE", 2}, {"ITEM_KINAKO", 0}, {"ITEM_ISOBE", 12}, {"ITEM_TSUKIMI", 0}}); }
    ~ItemStockWindowTest() override {
        // The destructor's body runs before the members go, so the window is disposed while the
        // stage and loop still exist. A window that is already disposed is left alone.
        if (w && !w->isDisposed()) w->removeFromParent(true);
    }
    // Changes the user data alone. An open window needs updateUserData() before it shows the new
    // counts.
    void setStock(const Json& counts) { userdata.syncRemoteProperties(Json{{"num_items", counts}}); }
    // The listeners are attached before the window is shown, so no early event is missed. The 42
    // updates let it settle before a test asks for icon positions.
    void open() {
        w = std::make_shared<ItemStockWindow>(userdata);
        w->addEventListener(WindowEvent::TOUCH, [this](platform::Event& e) {
            // A result without a string is recorded as "?", so that it still fails a comparison
            // with the expected list.
            results.push_back(e.dataAs<std::string>() ? *e.dataAs<std::string>() : "?");
        });
        w->buttonItemShop->addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event&) { ++shopTaps; });
        stage.root->addChild(w);
        w->show();
        frames(42);
    }
    void frames(int n) { testsupport::stepItemWindow(loop, *w, n); }
    platform::Point iconAt(const std::string& id) { return testsupport::itemIconOnScreen(*w, id); }
    // One update follows the press and another the release, so the window handles the two phases
    // in separate frames.
    void tap(platform::Point p) {
        stage.begin(p.x, p.y);
        frames(1);
        stage.end(p.x, p.y);
        frames(1);
    }
};

TEST_F(ItemStockWindowTest, EachItemShowsItsStock) {
    open();
    struct Case {
        const char* id;
        bool icon, badge;
        int number;
    };
    // The bright icon shows from a stock of 1 and the badge from 2. A hidden badge still carries
    // its number, as skim's 1 shows.
    const Case cases[] = {{"skim", true, false, 1}, {"skate", true, true, 2}, {"pestle", false, false, 0},
                          {"balloon", true, true, 12}, {"cloud", false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(w->infoDic().getIcon(c.id)->visible(), c.icon);
        EXPECT_TRUE(w->infoDic().getDarkIcon(c.id)->visible());
        EXPECT_EQ(w->infoDic().getBadge(c.id)->visible(), c.badge);
        EXPECT_EQ(w->infoDic().getBadge(c.id)->num(), c.number);
    }
    EXPECT_FALSE(w->getLayout()->part("downArrow")->visible());
    EXPECT_EQ(w->getLayout()->textField("textTitle")->text(), "アイテム");
}

TEST_F(ItemStockWindowTest, ALackedItemBouncesTheShopButtonAndBlinksUntilTheNextTap) {
    open();
    // Read before the tap, while the button is at rest, as the height the bounce is measured from
    // and must return to.
    const auto base = w->shopButtonBasePoint();
    tap(iconAt("pestle"));
    EXPECT_EQ(w->selectedItem(), std::optional<std::string>("pestle"));
    EXPECT_TRUE(w->popup()->visible());
    EXPECT_EQ(w->popupNameText()->text(), "きね");
    EXPECT_EQ(w->popupDetailText()->text(), "きねで岩をこわして進めるよ。");
    EXPECT_EQ(w->popupImage()->currentFrame(), 3);
    EXPECT_DOUBLE_EQ(w->popupHige()->x(), w->infoDic().getIcon("pestle")->x() - 80);
    EXPECT_DOUBLE_EQ(w->popup()->x(), 80);
    EXPECT_DOUBLE_EQ(w->popup()->y(), -60);
    // Smaller y is higher on the stage, so the minimum is the top of the hop. Both extremes start
    // at their resting values, and a button or icon that never moved or faded would fail the
    // checks below.
    double highest = base.y, faintest = 1;
    for (int i = 0; i < 200; ++i) {
        frames(1);
        highest = std::min(highest, w->buttonItemShop->y());
        faintest = std::min(faintest, w->infoDic().getIcon("pestle")->alpha());
    }
    EXPECT_NEAR(highest, base.y - 50, 1e-6);
    EXPECT_LT(faintest, 0.05) << "the bright icon blinks";
    EXPECT_TRUE(w->loopTween().isPlaying()) << "still bouncing";
    tap({40, 1100});  // on the stage, off the window
    EXPECT_EQ(w->selectedItem(), std::nullopt);
    EXPECT_FALSE(w->popup()->visible());
    EXPECT_DOUBLE_EQ(w->buttonItemShop->y(), base.y);
    // With a stock of 0 the bright icon shows just for the blinking and is hidden again by the
    // reset.
    EXPECT_FALSE(w->infoDic().getIcon("pestle")->visible());
}

TEST_F(ItemStockWindowTest, AnOwnedItemsDarkIconPulsesAndTheExplanationStaysUntilATapElsewhere) {
    open();
    tap(iconAt("skate"));
    auto dark = w->infoDic().getDarkIcon("skate");
    // The pulse is caught in mid-course, 36 updates on, when the dark icon is both enlarged and
    // faded.
    frames(36);
    EXPECT_GT(dark->scaleX(), 1.2);
    EXPECT_LT(dark->alpha(), 0.5);
    EXPECT_TRUE(w->popup()->visible());
    EXPECT_EQ(w->popupImage()->currentFrame(), 0);
    tap(iconAt("balloon"));
    EXPECT_EQ(w->selectedItem(), std::optional<std::string>("balloon")) << "another icon takes over";
    EXPECT_DOUBLE_EQ(dark->scaleX(), 1) << "the view was reset";
}

TEST_F(ItemStockWindowTest, OfTwoIconsInReachTheFirstInItemOrderWins) {
    open();
    const auto skate = iconAt("skate"), pestle = iconAt("pestle");
    // One unit off the midpoint the distances are unequal: for icons 180 apart they are 91 and 89.
    // The choice must therefore come from the item order.
    tap({(skate.x + pestle.x) / 2 + 1, skate.y});
    EXPECT_EQ(w->selectedItem(), std::optional<std::string>("skate"));
}

TEST_F(ItemStockWindowTest, TheShopButtonResetsTheViewAtThePressClosesTheExplanationAtTheReleaseAndOpensTheShop) {
    open();
    tap(iconAt("cloud"));
    ASSERT_TRUE(w->loopTween().isPlaying());
    const auto b = testsupport::TouchStage::centreOf(*w->buttonItemShop);
    // Press and release are sent apart, because the view is reset at the first and the explanation
    // closes at the second.
    stage.begin(b.x, b.y);
    frames(1);
    EXPECT_FALSE(w->loopTween().isPlaying()) << "reset at the press";
    EXPECT_TRUE(w->popup()->visible());
    stage.end(b.x, b.y);
    frames(1);
    EXPECT_FALSE(w->popup()->visible()) << "closed at the release";
    EXPECT_EQ(shopTaps, 1);
}

TEST_F(ItemStockWindowTest, AfterAPurchaseTheBoughtItemShowsItsNewStock) {
    open();
    // Selecting the lacking item first gives updateUserData() a selection, a blink and a bounce to
    // clear.
    tap(iconAt("cloud"));
    setStock({{"ITEM_KASHIWA", 1}, {"ITEM_ICE", 2}, {"ITEM_KINAKO", 0}, {"ITEM_ISOBE", 12}, {"ITEM_TSUKIMI", 3}});
    w->updateUserData();
    EXPECT_EQ(w->selectedItem(), std::nullopt);
    EXPECT_TRUE(w->infoDic().getIcon("cloud")->visible());
    EXPECT_EQ(w->infoDic().getBadge("cloud")->num(), 3);
    EXPECT_TRUE(w->infoDic().getBadge("cloud")->visible());
}

TEST_F(ItemStockWindowTest, TheCloseButtonIsItsOnlyResultAndClosingHidesTheShopButton) {
    open();
    tap(iconAt("skim"));
    EXPECT_TRUE(results.empty()) << "a tap on an icon selects nothing";
    stage.tapOn(*w->getLayout()->button("buttonClose"));
    // Comparing the whole list also proves that the tap was reported once.
    EXPECT_EQ(results, std::vector<std::string>{ButtonType::CLOSE});
    // No update runs between close() and the check, so the shop button must be hidden at once.
    w->close();
    EXPECT_FALSE(w->buttonItemShop->visible());
}

TEST_F(ItemStockWindowTest, TheWindowDraws) {
    // The backdrop goes in at index 0, beneath the window. A pixel that still has its colour means
    // that nothing was drawn there.
    stage.root->addChildAt(std::make_shared<platform::Quad>(714, 1280, 0x8FD0A0), 0);
    open();
    tap(iconAt("balloon"));
    frames(20);
    auto picture = snapshot.take(*stage.root, "item-stock-window.png");
    EXPECT_NE(snapshot.at(picture, 357, 400), 0x8FD0A0u);
    EXPECT_NE(snapshot.at(picture, 300, 290), 0x8FD0A0u) << "the explanation";
}

}  // namespace
