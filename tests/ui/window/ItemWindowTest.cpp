// The item window of a play: the stock it shows, dragging an item to the rabbit and eating it,
// the catch line, the items the player lacks or the stage forbids, an item already in use, a
// purchase, closing, and its pictures. The window is stepped by hand, one update a frame.
#include <gtest/gtest.h>

#include <cmath>

#include "animation/EatingRabbitAnimation.h"
#include "assets/AssetProvider.h"
#include "data/UserData.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/kit/ItemWindowSteps.h"
#include "support/kit/SampleGameGroup.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "support/level/PlayDoubles.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/Badge.h"
#include "ui/window/ButtonType.h"
#include "ui/window/ItemWindow.h"
#include "ui/window/WindowEvent.h"
#include "utils/MathEx.h"

using namespace rabbit;
using Json = nlohmann::json;
using S = ItemWindow::ItemWindowState;
using R = EatingRabbitAnimation;

namespace {

// Fixture that drives the item window with a finger, one update after each touch step. The window
// lives in `windowLayer` and is handed `floatLayer`, which lies above it and takes the popup and
// the dragged icon. `player` decides whether an item is in use, and what the window reports
// gathers in `results`. Both layers are created from `stage`, so they must be declared after it.
struct ItemWindowTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock{loop};
    testsupport::Snapshot snapshot;  // before the pictures
    testsupport::SampleSystemGroup group{testsupport::playWindowSystemAssets()};
    testsupport::SampleGameGroup game{{"REEL_ITEM_SHOP", "SE_ACTION_EAT"}};
    testsupport::TouchStage stage;
    std::shared_ptr<platform::Sprite> windowLayer = stage.root->addChild(std::make_shared<platform::Sprite>());
    std::shared_ptr<platform::Sprite> floatLayer = stage.root->addChild(std::make_shared<platform::Sprite>());
    UserData userdata;
    testsupport::FakePlayer player;
    std::vector<std::string> results;
    std::shared_ptr<ItemWindow> w;

    ItemWindowTest() {
        // A fixed value keeps the idle sequence the same in each run; a test below expects
        // NEUTRAL_1 by name after a quiet release.
        MathEx::setRandomSource([] { return 0.25; });  // the calm idle, "eatNeutral1"
        // By window id this is skim 3, skate 1, pestle 0, balloon 2 and cloud 12, which covers an
        // empty slot, one without a badge and several with one.
        setStock({{"ITEM_KASHIWA", 3}, {"ITEM_ICE", 1}, {"ITEM_KINAKO", 0}, {"ITEM_ISOBE", 2}, {"ITEM_TSUKIMI", 12}});
    }
    ~ItemWindowTest() override {
        // Disposes the window while the stage, layers and loop are still alive, unless the test
        // has already done so.
        if (w && !w->isDisposed()) w->removeFromParent(true);
    }
    void setStock(const Json& counts) { userdata.syncRemoteProperties(Json{{"num_items", counts}}); }

    // Opens a window with the items this play has spent and those the stage forbids. A test that
    // wants an item in use must set `player.item_` first. Tests may call this again in a loop once
    // they have removed the window before.
    void open(Json spent = Json::object(), std::vector<std::string> forbidden = {}) {
        // The in-use question is a function that reads `player` whenever it is called, not a value
        // fixed at construction.
        w = std::make_shared<ItemWindow>(userdata, [this] { return player.item().has_value(); }, std::move(spent), floatLayer, std::move(forbidden));
        w->addEventListener(WindowEvent::TOUCH, [this](platform::Event& e) {
            results.push_back(e.dataAs<std::string>() ? *e.dataAs<std::string>() : "?");
        });
        w->show();
        windowLayer->addChild(w);
        frames(42);  // the drop-in has ended
    }
    void frames(int n) { testsupport::stepItemWindow(loop, *w, n); }
    platform::Point iconAt(const std::string& id) { return testsupport::itemIconOnScreen(*w, id); }
    // Touch positions are in stage coordinates, the same space iconAt() answers in. The update
    // after the touch lets the window act on it before the test looks.
    void press(platform::Point p) {
        stage.begin(p.x, p.y);
        frames(1);
    }
    void moveTo(double x, double y) {
        stage.move(x, y);
        frames(1);
    }
    void release(double x, double y) {
        stage.end(x, y);
        frames(1);
    }
};

TEST_F(ItemWindowTest, TheStockShownIsTheHoldingLessWhatThisPlaySpent) {
    // Spent items are subtracted from the holding: skim 3 - 1 = 2 and cloud 12 - 2 = 10. Items
    // missing from the list count as unspent.
    open(Json{{"skim", 1}, {"cloud", 2}});
    struct Case {
        const char* id;
        int stock;
        bool icon, badge;
    };
    const Case cases[] = {
        {"skim", 2, true, true}, {"skate", 1, true, false}, {"pestle", 0, false, false},
        {"balloon", 2, true, true}, {"cloud", 10, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(w->infoDic().getStockValue(c.id), c.stock);
        EXPECT_EQ(w->infoDic().getIcon(c.id)->visible(), c.icon);
        EXPECT_TRUE(w->infoDic().getDarkIcon(c.id)->visible()) << "dark icons always stay";
        auto badge = w->infoDic().getBadge(c.id);
        EXPECT_EQ(badge->visible(), c.badge);
        EXPECT_EQ(badge->num(), c.stock);
        // Near the icon's lower right corner.
        auto icon = w->infoDic().getIcon(c.id);
        // The icon's x and y are its centre, so half the size leads to the corner, and the offsets
        // pull the badge back inside. For an icon 140 wide at x 200 the badge stands at 200 + 70 -
        // 20 = 250.
        EXPECT_DOUBLE_EQ(badge->x(), icon->x() + icon->width() / 2 - 20);
        EXPECT_DOUBLE_EQ(badge->y(), icon->y() + icon->height() / 2 - 30);
    }
    EXPECT_EQ(*w->uiState(), S::NEUTRAL);
    EXPECT_EQ(w->getLayout()->textField("textTitle")->text(), "アイテム選択");
}

TEST_F(ItemWindowTest, DraggingAnIconBelowTheLineAndLettingGoFeedsTheRabbitAndReportsOnThe73rdUpdate) {
    open();
    const auto skim = iconAt("skim");
    // The press alone picks the item; no movement is needed to enter DRAGGING.
    press(skim);
    EXPECT_EQ(*w->uiState(), S::DRAGGING);
    EXPECT_EQ(w->selectedItem(), std::optional<std::string>("skim"));
    EXPECT_TRUE(w->hasItemTouch());
    ASSERT_NE(w->draggingIcon(), nullptr);
    EXPECT_DOUBLE_EQ(w->draggingIcon()->scaleX(), 1.4);
    // The dragged icon starts where the slot's icon appears on the stage, so it does not jump when
    // picked.
    EXPECT_NEAR(w->draggingIcon()->x(), skim.x, 1e-6);
    EXPECT_FALSE(w->infoDic().getIcon("skim")->visible()) << "the slot shows no bright icon while it is dragged";
    EXPECT_EQ(w->infoDic().getBadge("skim")->num(), 3) << "the badge keeps the full stock";
    EXPECT_TRUE(w->infoDic().getBadge("skim")->visible()) << "3 in stock, 2 left in the slot";
    EXPECT_EQ(w->rabbit()->currentSequence(), R::DETECT);
    EXPECT_TRUE(w->popup()->visible());
    EXPECT_TRUE(w->arrow()->visible());

    moveTo(300, 800);
    EXPECT_NEAR(w->draggingIcon()->x(), 300, 1e-6);
    EXPECT_NEAR(w->draggingIcon()->y(), 800, 1e-6);
    // The catch line is at y 1050. 800 above was still on the dragging side, 1100 is past it.
    moveTo(320, 1100);
    EXPECT_EQ(*w->uiState(), S::CATCHING);
    EXPECT_EQ(w->rabbit()->currentSequence(), R::CATCH);
    // Once caught, the icon no longer follows the finger, which stays at 320, 1100. It travels to
    // 360, 1200, and 50 updates are enough for it to arrive.
    frames(50);
    EXPECT_NEAR(w->draggingIcon()->x(), 360, 1e-6) << "the caught icon rests at the rabbit";
    EXPECT_NEAR(w->draggingIcon()->y(), 1200, 1e-6);

    // Sounds from picking and dragging are dropped, so the count below covers just the meal.
    stage.sounds.clear();
    release(320, 1100);
    EXPECT_EQ(*w->uiState(), S::EATING);
    EXPECT_EQ(w->rabbit()->currentSequence(), R::CHEW);
    // The update inside release() is not counted, so this loop runs updates 1 to 72 and the single
    // step after it is the 73rd. The window takes no touches meanwhile, so the meal cannot be
    // interrupted.
    for (int update = 1; update <= 72; ++update) {
        frames(1);
        ASSERT_TRUE(results.empty()) << "reported too early, at update " << update;
        EXPECT_FALSE(w->touchable());
    }
    EXPECT_EQ(std::count(stage.sounds.begin(), stage.sounds.end(), "SE_ACTION_EAT"), 1);
    EXPECT_GT(w->rabbit()->y(), 1280 + 700) << "the rabbit has sunk out of sight";
    frames(1);
    EXPECT_EQ(results, std::vector<std::string>{"skim"}) << "on the 73rd update after the release";
    EXPECT_EQ(*w->uiState(), S::EAT_END);
    EXPECT_EQ(w->infoDic().getStockValue("skim"), 3) << "the window changes no stock";
}

TEST_F(ItemWindowTest, TheCatchLineDecidesWhatTheReleaseDoes) {
    struct Case {
        double releaseY;
        const S* after;
    };
    // The line itself counts as not eaten: 1050 returns to neutral, 1051 feeds the rabbit, and the
    // stage's lower edge at 1280 still does.
    const Case cases[] = {{1050, &S::NEUTRAL}, {1051, &S::EATING}, {1280, &S::EATING}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.releaseY);
        open();
        press(iconAt("balloon"));
        // The finger first goes well past the line, so the item is already caught when it moves to
        // the height under test.
        moveTo(360, 1150);
        ASSERT_EQ(*w->uiState(), S::CATCHING);
        // Holding and releasing treat 1050 differently: a held icon stays caught there, but
        // letting go there does not feed the rabbit.
        moveTo(360, c.releaseY);  // at the line itself the icon stays caught
        ASSERT_EQ(*w->uiState(), S::CATCHING);
        release(360, c.releaseY);
        EXPECT_EQ(*w->uiState(), *c.after);
        if (*c.after == S::NEUTRAL) {
            EXPECT_EQ(w->selectedItem(), std::optional<std::string>("balloon")) << "back to neutral with the item";
            EXPECT_TRUE(w->popup()->visible());
            // That release was the picking finger's own: the next tap elsewhere closes the
            // explanation when it lifts, as after a release above the line.
            stage.begin(30, 1000);
            frames(1);
            release(30, 1000);
            EXPECT_EQ(w->selectedItem(), std::nullopt);
            EXPECT_FALSE(w->popup()->visible());
        }
        // Removed by hand, since the next round opens a new window and the fixture's destructor
        // sees just the last one.
        w->removeFromParent(true);
    }
}

TEST_F(ItemWindowTest, MovingBackAboveTheLineDragsAgainAndTheRabbitLosesTheItem) {
    open();
    press(iconAt("cloud"));
    moveTo(360, 1150);
    ASSERT_EQ(*w->uiState(), S::CATCHING);
    // 900 is above the line at 1050, so the catch is undone while the finger is still down.
    moveTo(360, 900);
    EXPECT_EQ(*w->uiState(), S::DRAGGING);
    EXPECT_EQ(w->rabbit()->currentSequence(), R::DEPRIVE);
}

TEST_F(ItemWindowTest, LettingGoAboveTheLineKeepsTheItemsPopupAndTheRabbitSulksOnlyIfItsHandsWentUp) {
    struct Case {
        double dragY;  // where the finger was while the rabbit watched
        bool handsUp;
    };
    // Both heights are above the catch line. At 500 the rabbit just watches and goes back to its
    // idle; at 800 its hands are up, so losing the item plays DEPRIVE.
    const Case cases[] = {{500, false}, {800, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dragY);
        open();
        press(iconAt("skim"));
        // The finger rests in one place for 40 updates, long enough for DETECT to give way to
        // OBSERVATION. Letting go sooner would test another sequence.
        for (int i = 0; i < 40; ++i) moveTo(300, c.dragY);  // detect ends, the observation runs
        ASSERT_EQ(w->rabbit()->currentSequence(), R::OBSERVATION);
        release(300, c.dragY);
        EXPECT_EQ(*w->uiState(), S::NEUTRAL);
        EXPECT_EQ(w->selectedItem(), std::optional<std::string>("skim"));
        EXPECT_TRUE(w->popup()->visible());
        EXPECT_EQ(w->popupNameText()->text(), "みずきり");
        EXPECT_EQ(w->draggingIcon(), nullptr);
        EXPECT_EQ(w->rabbit()->currentSequence(), c.handsUp ? R::DEPRIVE : R::NEUTRAL_1);
        // The next tap that hits no icon closes the explanation when it lifts.
        stage.begin(30, 1000);
        frames(1);
        // The press alone leaves the explanation open; it closes when that finger lifts.
        EXPECT_TRUE(w->popup()->visible());
        release(30, 1000);
        EXPECT_EQ(w->selectedItem(), std::nullopt);
        EXPECT_FALSE(w->popup()->visible());
        w->removeFromParent(true);
    }
}

TEST_F(ItemWindowTest, TheGuidingArrowRunsFromTheIconTowardsTheRabbitAndRepeats) {
    open();
    const auto skim = w->infoDic().getIcon("skim");
    press(iconAt("skim"));
    // Letting go over the icon itself keeps the item selected in NEUTRAL, and the arrow then runs
    // without a finger on the stage.
    release(iconAt("skim").x, iconAt("skim").y);
    ASSERT_EQ(*w->uiState(), S::NEUTRAL);
    auto arrow = w->arrow();
    ASSERT_TRUE(arrow->visible());
    EXPECT_DOUBLE_EQ(arrow->pivotY(), arrow->getBounds(arrow.get()).height) << "it points from its lower edge";
    // The path covers the middle 60 percent of the line from the icon to 350, 850, starting at 20
    // and ending at 80 percent. For an icon at 150, 400 it runs from 190, 490 to 310, 760.
    const double sx = 0.8 * skim->x() + 0.2 * 350, sy = 0.8 * skim->y() + 0.2 * 850;
    const double fx = 0.2 * skim->x() + 0.8 * 350, fy = 0.2 * skim->y() + 0.8 * 850;
    // The angle is taken from straight down, which atan2 gives as PI / 2 because y grows
    // downwards. An arrow at rotation 0 therefore points down, towards the rabbit.
    EXPECT_NEAR(arrow->rotation(), std::atan2(fy - sy, fx - sx) - MathEx::PI / 2, 1e-9);
    // The tolerance allows for the little way the arrow may already have gone.
    EXPECT_NEAR(arrow->x(), sx, 8) << "it starts near the icon";
    EXPECT_LT(arrow->alpha(), 0.2);
    frames(60);  // the tween started in the release's update and moves from the next one on
    EXPECT_NEAR(arrow->x(), fx, 1e-6);
    EXPECT_NEAR(arrow->y(), fy, 1e-6);
    EXPECT_NEAR(arrow->alpha(), 1, 1e-9);
    // One round is 60 updates of travel and 36 of fading at the end point. The next update begins
    // a new round with no pause between.
    frames(36);
    EXPECT_NEAR(arrow->alpha(), 0, 1e-9) << "faded";
    frames(1);
    EXPECT_LT(std::hypot(arrow->x() - sx, arrow->y() - sy), 20) << "and again from the start";
    EXPECT_LT(arrow->alpha(), 0.1);
}

TEST_F(ItemWindowTest, AnItemThePlayerLacksOpensItsExplanationAndBouncesTheShopButton) {
    open();
    const auto base = w->shopButtonBasePoint();
    // With a stock of 0 the press leads to NOT_HAVE instead of DRAGGING.
    press(iconAt("pestle"));
    EXPECT_EQ(*w->uiState(), S::NOT_HAVE);
    EXPECT_TRUE(w->popup()->visible());
    EXPECT_EQ(w->popupNameText()->text(), "きね");
    EXPECT_EQ(w->popupImage()->currentFrame(), 3);
    EXPECT_EQ(w->rabbit()->currentSequence(), R::LOOK_SHOP_START);
    EXPECT_TRUE(w->infoDic().getIcon("pestle")->visible()) << "the bright icon blinks";
    double highest = base.y;
    // Twelve updates take in the top of the first hop; the minimum is kept because the button may
    // already be falling at the last one.
    for (int i = 0; i < 12; ++i) {
        frames(1);
        highest = std::min(highest, w->buttonItemShop->y());
    }
    EXPECT_NEAR(highest, base.y - 50, 1e-6) << "the first hop is 50 high";
    release(iconAt("pestle").x, iconAt("pestle").y);
    EXPECT_EQ(*w->uiState(), S::NOT_HAVE) << "lifting that finger changes nothing";
    // By now the first hop is long over, so a tween that ran just once would have stopped.
    frames(150);
    EXPECT_TRUE(w->loopTween().isPlaying()) << "the bounce repeats";
    // A full tap away from the icons ends the state: the selection goes, the rabbit turns back
    // from the shop, and button and icon return to rest.
    stage.begin(40, 1000);
    frames(1);
    release(40, 1000);
    EXPECT_EQ(*w->uiState(), S::NEUTRAL);
    EXPECT_EQ(w->selectedItem(), std::nullopt);
    EXPECT_EQ(w->rabbit()->currentSequence(), R::LOOK_SHOP_END);
    EXPECT_DOUBLE_EQ(w->buttonItemShop->y(), base.y) << "the shop button is back";
    EXPECT_FALSE(w->infoDic().getIcon("pestle")->visible());
}

TEST_F(ItemWindowTest, AForbiddenItemIsMarkedHalfBadgedAndCannotBePicked) {
    // One id is a real item and the other is not, so the same call also covers a name the window
    // does not know.
    open(Json::object(), {"balloon", "rocket"});
    auto mark = w->infoDic().getForbiddenImage("balloon");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(w->infoDic().getForbiddenImage("rocket"), nullptr) << "an unknown id is ignored";
    EXPECT_DOUBLE_EQ(mark->x(), w->infoDic().getIcon("balloon")->x());
    EXPECT_DOUBLE_EQ(mark->scaleX(), 1.1);
    EXPECT_FALSE(w->infoDic().getIcon("balloon")->visible());
    // Balloon has a stock of 2, so its badge stays but is drawn at half strength, while the bright
    // icon gives way to the mark.
    EXPECT_DOUBLE_EQ(w->infoDic().getBadge("balloon")->alpha(), 0.5);
    // An explanation is opened first, so that the tap on the forbidden slot has something to
    // close. It acts like a tap beside the icons.
    press(iconAt("skim"));
    release(iconAt("skim").x, iconAt("skim").y);
    ASSERT_TRUE(w->popup()->visible());
    press(iconAt("balloon"));
    EXPECT_EQ(*w->uiState(), S::NEUTRAL) << "a press on the slot hits nothing";
    release(iconAt("balloon").x, iconAt("balloon").y);
    EXPECT_EQ(w->selectedItem(), std::nullopt);
    EXPECT_FALSE(w->popup()->visible());
}

TEST_F(ItemWindowTest, OfTwoIconsInReachTheFirstInItemOrderWins) {
    open();
    const auto skim = iconAt("skim"), skate = iconAt("skate");
    press({(skim.x + skate.x) / 2 + 1, skim.y});  // nearer skate, within 100 of both
    EXPECT_EQ(w->selectedItem(), std::optional<std::string>("skim"));
}

TEST_F(ItemWindowTest, WithAnItemInUseEveryStockedIconIsFaintAndNothingCanBePicked) {
    // Set before open(), so the window finds an item in use as it starts and comes up in
    // FORBIDDEN.
    player.item_ = "cloud";
    open();
    EXPECT_EQ(*w->uiState(), S::FORBIDDEN);
    for (const auto& id : w->itemIdList()) {
        SCOPED_TRACE(id);
        const int stock = w->infoDic().getStockValue(id);
        // The usual limits still apply, icon from 1 and badge from 2. The faint alpha is set on
        // hidden icons as well, so pestle passes the check below too.
        EXPECT_EQ(w->infoDic().getIcon(id)->visible(), stock >= 1);
        EXPECT_DOUBLE_EQ(w->infoDic().getIcon(id)->alpha(), 0.3);
        EXPECT_EQ(w->infoDic().getBadge(id)->visible(), stock >= 2);
    }
    press(iconAt("skim"));
    // 1200 is past the catch line, so an item that had been picked would be eaten here.
    release(iconAt("skim").x, 1200);
    EXPECT_EQ(*w->uiState(), S::FORBIDDEN);
    // The close button still answers, so the player can leave this state.
    stage.tapOn(*w->getLayout()->button("buttonClose"));
    EXPECT_EQ(results, std::vector<std::string>{ButtonType::CLOSE});
}

TEST_F(ItemWindowTest, APurchaseShowsTheNewHoldingAndLeavesTheInUseState) {
    player.item_ = "skate";
    // With one skim spent, the window opens showing 3 - 1 = 2.
    open(Json{{"pestle", 0}, {"skim", 1}});
    ASSERT_EQ(*w->uiState(), S::FORBIDDEN);
    // The spent items were reported before the shop opened: the holding already holds them.
    setStock({{"ITEM_KASHIWA", 2}, {"ITEM_ICE", 1}, {"ITEM_KINAKO", 5}, {"ITEM_ISOBE", 2}, {"ITEM_TSUKIMI", 12}});
    // From here the holding is shown as it is: skim is 2, where subtracting the spent one again
    // would give 1. `player.item_` stays set, and yet the window returns to NEUTRAL.
    w->updateUserData();
    EXPECT_EQ(*w->uiState(), S::NEUTRAL);
    EXPECT_EQ(w->infoDic().getStockValue("pestle"), 5);
    EXPECT_EQ(w->infoDic().getStockValue("skim"), 2);
    EXPECT_TRUE(w->infoDic().getIcon("pestle")->visible());
    EXPECT_DOUBLE_EQ(w->infoDic().getIcon("pestle")->alpha(), 1);
    EXPECT_EQ(w->infoDic().getBadge("pestle")->num(), 5);
}

TEST_F(ItemWindowTest, ClosingTakesTheFloatingPartsAwayAndTheWindowGoesAfterItsFade) {
    open();
    // The window is closed in the middle of a drag, with both layers still hanging in
    // `floatLayer`.
    press(iconAt("skim"));
    ASSERT_EQ(floatLayer->numChildren(), 2) << "the popup layer and the dragging layer";
    w->close();
    // These checks run without an update in between, so close() itself must hide the rabbit and
    // the shop button and empty the float layer.
    EXPECT_FALSE(w->rabbit()->visible());
    EXPECT_FALSE(w->buttonItemShop->visible());
    EXPECT_EQ(floatLayer->numChildren(), 0);
    // The fade is waited out in loop time, in milliseconds, and without stepping the window.
    loop.advance(300);
    EXPECT_EQ(w->parent(), nullptr);
    EXPECT_TRUE(w->isDisposed());
}

TEST_F(ItemWindowTest, StatesAreNamedCaseInsensitivelyAndAnUnknownNameIsAnError) {
    struct Case {
        const char* text;
        const S* state;
    };
    const Case cases[] = {{"neutral", &S::NEUTRAL}, {"Not_Have", &S::NOT_HAVE}, {"EAT_END", &S::EAT_END}, {"forbidden", &S::FORBIDDEN}};
    // Addresses are compared, so fromString() must return the shared constant itself and not an
    // equal copy.
    for (const auto& c : cases) EXPECT_EQ(&S::fromString(c.text), c.state) << c.text;
    try {
        S::fromString("sleeping");
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        // The message holds the name in capitals, because the text is converted before it is
        // looked up.
        EXPECT_EQ(e.message(), "Unexpected value : SLEEPING");
    }
}

TEST_F(ItemWindowTest, TheWindowDraws) {
    stage.root->addChildAt(std::make_shared<platform::Quad>(714, 1280, 0x8FD0A0), 0);
    // `reach` runs after the window has opened and brings it into the state to be pictured.
    struct Shot {
        const char* file;
        std::function<void()> reach;
    };
    const Shot shots[] = {
        {"item-window-neutral.png", [] {}},
        {"item-window-explain.png",
         [&] {
             press(iconAt("cloud"));
             release(iconAt("cloud").x, iconAt("cloud").y);
             frames(30);
         }},
        {"item-window-dragging.png",
         [&] {
             press(iconAt("skim"));
             // Repeated moves to one spot above the catch line keep the state at DRAGGING while
             // the animations advance.
             for (int i = 0; i < 40; ++i) moveTo(250, 860);
         }},
        {"item-window-catching.png",
         [&] {
             press(iconAt("balloon"));
             moveTo(360, 1150);
             // Gives the caught icon time to travel from the finger to the rabbit.
             frames(40);
         }},
        {"item-window-not-have.png",
         [&] {
             press(iconAt("pestle"));
             frames(30);
         }},
        {"item-window-in-use.png", [&] { w->changeState(S::FORBIDDEN); }},
    };
    for (const auto& s : shots) {
        SCOPED_TRACE(s.file);
        // Skate is forbidden in each shot, so the pictures include the mark as well.
        open(Json::object(), {"skate"});
        s.reach();
        auto picture = snapshot.take(*stage.root, s.file);
        EXPECT_NE(snapshot.at(picture, 357, 400), 0x8FD0A0u) << "the item panel";
        EXPECT_NE(snapshot.at(picture, 360, 1240), 0x8FD0A0u) << "the rabbit at the bottom";
        // The dragging, catching and not-have shots leave the finger down. It is lifted here so
        // that the next window does not open under a held touch.
        stage.end(0, 0);
        w->removeFromParent(true);
    }
}

}  // namespace
