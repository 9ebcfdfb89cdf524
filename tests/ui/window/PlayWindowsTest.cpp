// The pause, failure and tutorial windows of a play: their results and sounds, the continue price,
// the tutorial's pages with their buttons' states and pictures, and how they draw.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "data/UserData.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/files/Settings.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"
#include "support/kit/SampleGameGroup.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"
#include "ui/window/GameStageFailedWindow.h"
#include "ui/window/PauseWindow.h"
#include "ui/window/WindowEvent.h"
#include "ui/window/WithImageWindow.h"
#include "utils/centering.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// Builds the data of a tutorial with titles and pictures numbered from 1. The picture names do not
// follow `family`, so an unknown family changes just what is loaded. With `pages` 0 the list is
// empty.
Json tutorial(int pages, const std::string& family = "TUTORIAL_JUMP") {
    Json contents = Json::array();
    for (int i = 1; i <= pages; ++i)
        contents.push_back({{"title", "ジャンプのしかた " + std::to_string(i)}, {"image", "TUTORIAL_JUMP_" + std::to_string(i)}});
    return {{"family", family}, {"contents", contents}};
}

// Fixture for the windows of a play: it opens them on a touch stage, collects their results and
// runs time by the loop's manual clock. `stage` records the sounds, and `game` holds the tutorial
// pictures once they are loaded.
struct PlayWindowsTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock tweens{loop};
    testsupport::Snapshot snapshot;  // before the pictures
    testsupport::SampleSystemGroup group{testsupport::playWindowSystemAssets()};
    testsupport::SampleGameGroup game{{}};
    testsupport::TouchStage stage;
    // The player's device record (asset revisions) goes to a folder of the test's own.
    testsupport::TempDir storage;
    UserData userdata;
    std::vector<std::string> results;

    // The folder is set before a test's body runs, and so before a picture is loaded.
    PlayWindowsTest() { platform::Settings::set("STORAGE_DIR", storage.path().string()); }
    // The loop counts in milliseconds.
    void seconds(double s) { loop.advance(s * 1000); }
    // Returns the window in its own type, so a test can reach what that window adds. The 0.7
    // seconds outlast the half second for which a tutorial's buttons sleep after a page is drawn.
    template <class W> std::shared_ptr<W> open(std::shared_ptr<W> w) {
        w->addEventListener(WindowEvent::TOUCH, [this](platform::Event& e) {
            results.push_back(e.dataAs<std::string>() ? *e.dataAs<std::string>() : "?");
        });
        stage.root->addChild(w);
        w->show();
        seconds(0.7);
        return w;
    }
    // The picture the game group holds for a tutorial page.
    std::shared_ptr<platform::Texture> page(int n) { return game.provider()->getTexture("TUTORIAL_JUMP_" + std::to_string(n)); }
    // Loads the pictures up front, for windows told that they are ready. The loop has to run until
    // the promise settles, since nothing advances by itself on a manual clock.
    void loadPages() {
        auto p = game.provider()->loadFamily("TUTORIAL_JUMP", userdata);
        ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); }));
        ASSERT_TRUE(p.isFulfilled());
    }
};

TEST_F(PlayWindowsTest, ThePauseWindowAnswersGoOnOrGiveUpWithItsSounds) {
    struct Case {
        const char* button;
        const char* result;
        const char* sound;
    };
    // Closing and playing on give the same result and differ in their sound; giving up answers
    // YES.
    const Case cases[] = {
        {"buttonClose", ButtonType::CLOSE, "SE_SYS_CANCEL"},
        {"buttonStillPlay", ButtonType::CLOSE, "SE_SYS_TOUCH_1"},
        {"buttonAbandon", ButtonType::YES, "SE_SYS_TOUCH_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Both records are emptied in each round, so the comparisons below accept exactly one
        // result and one sound from this tap.
        results.clear();
        stage.sounds.clear();
        auto w = open(std::make_shared<PauseWindow>());
        stage.tapOn(*w->getLayout()->button(c.button));
        EXPECT_EQ(results, std::vector<std::string>{c.result});
        EXPECT_EQ(stage.sounds, std::vector<std::string>{c.sound});
        w->removeFromParent(true);
    }
}

TEST_F(PlayWindowsTest, ThePauseTitleStandsCentredOnTheWindow) {
    auto w = open(std::make_shared<PauseWindow>());
    auto title = w->getLayout()->textField("textTitle");
    EXPECT_EQ(title->text(), "ポーズ");
    // Title and panel are both measured in stage space, which makes their centres comparable. 357
    // is half the stage's width of 714.
    const auto t = title->getBounds(stage.root.get());
    const auto panel = w->getLayout()->part("background")->getBounds(stage.root.get());
    EXPECT_NEAR(t.x + t.width / 2, panel.x + panel.width / 2, 1);
    EXPECT_NEAR(t.x + t.width / 2, 357, 1);
}

TEST_F(PlayWindowsTest, TheFailureWindowShowsThePriceOnTheContinueButtonAndReportsNothing) {
    // A short and a long price: three digits must still fit on the left half of the button.
    for (int price : {5, 120}) {
        SCOPED_TRACE(price);
        results.clear();
        auto w = open(std::make_shared<GameStageFailedWindow>(price));
        auto button = w->getLayout()->button("buttonContinue");
        // As a child of the button, the label moves along with it.
        ASSERT_EQ(w->priceLabel()->parent(), button.get());
        EXPECT_EQ(w->priceLabel()->text(), "×" + std::to_string(price));
        const auto face = button->getBounds(stage.root.get());
        const auto label = w->priceLabel()->getBounds(stage.root.get());
        // The label's right edge may reach the button's centre, with one unit of tolerance, and
        // its left edge must stay on the button.
        EXPECT_LE(label.x + label.width, face.x + face.width / 2 + 1) << "left of the button's centre";
        EXPECT_GE(label.x, face.x);
        EXPECT_NEAR(label.y + label.height / 2, face.y + face.height / 2, 2);
        stage.tapOn(*button);
        stage.tapOn(*w->getLayout()->button("buttonAbandon"));
        EXPECT_TRUE(results.empty()) << "the stage screen wires its buttons";
        w->removeFromParent(true);
    }
}

TEST_F(PlayWindowsTest, OnePageShowsTheLargePictureAloneAndOKWakesHalfASecondAfterIt) {
    loadPages();
    // The last argument says that the pictures are already loaded, so the constructor draws the
    // first page straight away.
    auto w = open(std::make_shared<WithImageWindow>(userdata, tutorial(1), true));
    auto& layout = *w->getLayout();
    EXPECT_EQ(w->imageBounds(), *layout.getGuideAreaByName("area$imageLarge"));
    EXPECT_FALSE(w->pager()->visible());
    EXPECT_FALSE(w->buttonPrev->visible());
    EXPECT_FALSE(w->buttonNext->visible());
    EXPECT_TRUE(w->lastPageShown());
    EXPECT_EQ(layout.textField("textTitle")->text(), "ジャンプのしかた 1");
    // The picture fits the area, uniformly scaled, centred.
    ASSERT_NE(w->picture(), nullptr);
    EXPECT_EQ(w->picture()->texture(), page(1));
    const auto area = w->imageBounds();
    // The smaller ratio makes the whole 480 by 360 picture fit. In an area of 600 by 400 the
    // ratios are 1.25 and 1.11, so the height decides and the picture becomes about 533 by 400.
    const double scale = std::min(area.width / 480, area.height / 360);
    EXPECT_DOUBLE_EQ(w->picture()->scaleX(), scale);
    EXPECT_DOUBLE_EQ(w->picture()->scaleY(), scale);
    const auto p = w->picture()->getBounds(&layout);
    EXPECT_NEAR(p.x + p.width / 2, area.x + area.width / 2, 1e-6);
    EXPECT_NEAR(p.y + p.height / 2, area.y + area.height / 2, 1e-6);
    // Index -1 is the last child, which is drawn above the others.
    EXPECT_EQ(layout.getChildAt(-1), w->picture()) << "on top of the layout";
    // Shown at 0 (the window's constructor drew it), so at 0.7 s OK is awake.
    EXPECT_TRUE(w->isEnabled(*w->buttonOK));
    stage.tapOn(*w->buttonOK);
    EXPECT_EQ(results, std::vector<std::string>{ButtonType::OK});
}

TEST_F(PlayWindowsTest, ThreePagesKeepOKAsleepUntilTheLastPageWasShownOnce) {
    loadPages();
    auto w = open(std::make_shared<WithImageWindow>(userdata, tutorial(3), true));
    // Several pages use the smaller area, where a single page has the large one.
    EXPECT_EQ(w->imageBounds(), *w->getLayout()->getGuideAreaByName("area$imageSmall"));
    EXPECT_TRUE(w->pager()->visible());
    EXPECT_EQ(w->pager()->numChildren(), 4) << "three dots and the mark";
    struct Step {
        int turn;  // +1 next, -1 previous, 0 none
        int page;
        bool prev, next, ok;
    };
    // Pages count from 0 here. OK wakes on reaching page 2, the last, and stays awake on the way
    // back to page 0. The first step turns nothing and checks the window as it opened.
    const Step steps[] = {
        {0, 0, false, true, false}, {+1, 1, true, true, false}, {+1, 2, true, false, true},
        {-1, 1, true, true, true},  {-1, 0, false, true, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE("page " + std::to_string(s.page));
        if (s.turn) {
            stage.tapOn(s.turn > 0 ? *w->buttonNext : *w->buttonPrev);
            // One awake button would make the joined condition true, so this demands that all
            // three sleep.
            EXPECT_FALSE(w->buttonOK->touchable() || w->buttonNext->touchable() || w->buttonPrev->touchable())
                << "every button sleeps for half a second after a page turn";
            // The two waits bracket the half second: still asleep at 0.45, awake at 0.55.
            seconds(0.45);
            EXPECT_FALSE(w->buttonNext->touchable());
            seconds(0.1);
        }
        EXPECT_EQ(w->currentPage(), s.page);
        // Page pictures are numbered from 1 and currentPage() from 0, hence the + 1.
        EXPECT_EQ(w->picture()->texture(), page(s.page + 1));
        // The dots are 30 units apart, so the mark stands at 0, 30 and 60.
        EXPECT_DOUBLE_EQ(w->pageMark()->x(), 30.0 * s.page);
        EXPECT_EQ(w->getLayout()->textField("textTitle")->text(), "ジャンプのしかた " + std::to_string(s.page + 1));
        EXPECT_EQ(w->isEnabled(*w->buttonPrev), s.prev);
        EXPECT_EQ(w->isEnabled(*w->buttonNext), s.next);
        EXPECT_EQ(w->isEnabled(*w->buttonOK), s.ok);
    }
    // Counts the layout's images that show one of the three page pictures. A page turn that left
    // the old image behind would make it more than one.
    int pictures = 0;
    for (auto& c : w->getLayout()->children())
        if (auto i = std::dynamic_pointer_cast<platform::Image>(c))
            for (int n = 1; n <= 3; ++n) pictures += i->texture() == page(n);
    EXPECT_EQ(pictures, 1) << "each new page replaces the picture before it";
    stage.tapOn(*w->buttonOK);
    EXPECT_EQ(results, std::vector<std::string>{ButtonType::OK});
}

TEST_F(PlayWindowsTest, PicturesNotLoadedYetAreLoadedFirstAndThePageReachedMeanwhileIsDrawn) {
    // Built without open(), which would run the loop for 0.7 seconds and might let the loading
    // finish before the button is pressed.
    auto w = std::make_shared<WithImageWindow>(userdata, tutorial(3), false);
    EXPECT_EQ(w->picture(), nullptr) << "nothing before the pictures are there";
    stage.root->addChild(w);
    w->show();
    // The layout's state: the button works before the first draw (pressed during the drop-in).
    w->buttonNext->dispatchEventWith(platform::DisplayEvents::TRIGGERED);
    // The page number moves on although there is no picture yet.
    EXPECT_EQ(w->currentPage(), 1);
    ASSERT_TRUE(loop.runUntil([&] { return w->picture() != nullptr; }));
    // Page 2 is the first picture drawn; the window draws the page reached, not the one it opened
    // with.
    EXPECT_EQ(w->picture()->texture(), page(2));
    EXPECT_EQ(w->getLayout()->textField("textTitle")->text(), "ジャンプのしかた 2");
    EXPECT_FALSE(w->lastPageShown());
}

TEST_F(PlayWindowsTest, PicturesThatFailToLoadShowThePlaceholderAndTheWindowCanBeClosed) {
    testsupport::LogRecorder log;
    // The family does not exist, so loading fails although the page data itself is well formed.
    auto w = open(std::make_shared<WithImageWindow>(userdata, tutorial(3, "NO_SUCH_FAMILY"), false));
    ASSERT_TRUE(loop.runUntil([&] { return w->picture() != nullptr; }));
    // The placeholder is recognised by its width, and the log must name the window that failed to
    // load.
    EXPECT_EQ(w->picture()->texture()->width(), AssetProvider::PLACEHOLDER_SIZE);
    EXPECT_TRUE(log.contains("[WithImageWindow]"));
    // The picture may have been drawn just now, so the buttons' half-second sleep is waited out
    // again.
    seconds(0.6);
    EXPECT_TRUE(w->isEnabled(*w->buttonOK)) << "no dead end on the first page";
    stage.tapOn(*w->buttonOK);
    EXPECT_EQ(results, std::vector<std::string>{ButtonType::OK});
}

TEST_F(PlayWindowsTest, ATutorialWithoutPagesOpensAsOneEmptyPageThatCloses) {
    testsupport::LogRecorder log;
    // `contents` is missing altogether. The window counts this as one page without a picture, so
    // the first page is also the last and OK can close it.
    auto w = open(std::make_shared<WithImageWindow>(userdata, Json{{"family", "X"}}, true));
    EXPECT_EQ(w->pageCount(), 1);
    EXPECT_EQ(w->picture(), nullptr);
    EXPECT_TRUE(w->isEnabled(*w->buttonOK));
    EXPECT_TRUE(log.contains("no pages"));
}

TEST_F(PlayWindowsTest, TheWindowsDraw) {
    // The tutorial windows below are told that their pictures are loaded, so this must come first.
    loadPages();
    stage.root->addChild(std::make_shared<platform::Quad>(714, 1280, 0x8FD0A0));
    // `make` builds the window when its turn comes, and `turns` is how often a tutorial is paged
    // forward before the picture.
    struct Shot {
        const char* file;
        std::function<std::shared_ptr<UIWindow>()> make;
        int turns;
    };
    const Shot shots[] = {
        {"window-pause.png", [] { return std::make_shared<PauseWindow>(); }, 0},
        {"window-stage-failed.png",
         [] {
             auto w = std::make_shared<GameStageFailedWindow>(5);
             // As the stage screen sets it.
             auto title = w->getTextField("textTitle");
             title->setText("しっぱい…");
             centering(*title);
             return w;
         },
         0},
        {"window-tutorial-one-page.png", [this] { return std::make_shared<WithImageWindow>(userdata, tutorial(1), true); }, 0},
        {"window-tutorial-first-page.png", [this] { return std::make_shared<WithImageWindow>(userdata, tutorial(3), true); }, 0},
        {"window-tutorial-last-page.png", [this] { return std::make_shared<WithImageWindow>(userdata, tutorial(3), true); }, 2},
    };
    for (const auto& s : shots) {
        SCOPED_TRACE(s.file);
        auto w = open(s.make());
        // Windows of other kinds have no pages, so the cast gives null and the turning is skipped.
        if (auto t = std::dynamic_pointer_cast<WithImageWindow>(w))
            for (int i = 0; i < s.turns; ++i) {
                stage.tapOn(*t->buttonNext);
                // Outlasts the sleep after a page turn; a second tap made sooner would meet a
                // sleeping button.
                seconds(0.6);
            }
        auto picture = snapshot.take(*stage.root, s.file);
        // A tutorial of one page hides its next button, so there is nothing to check.
        if (auto t = std::dynamic_pointer_cast<WithImageWindow>(w); t && t->buttonNext->visible()) {
            // Pressed buttons come to the front; the one last pressed still shows, enabled or not.
            const auto c = testsupport::TouchStage::centreOf(*t->buttonNext);
            // The button's centre is compared with a point 80 units left and 60 above it, so no
            // fixed colour of the sample art is needed.
            EXPECT_NE(snapshot.at(picture, c.x, c.y), snapshot.at(picture, c.x - 80, c.y - 60)) << "the next button is drawn";
        }
        EXPECT_NE(snapshot.at(picture, 357, 640), 0x8FD0A0u) << "the window covers the middle";
        EXPECT_EQ(snapshot.at(picture, 20, 20), 0x8FD0A0u) << "and leaves the corner";
        // Taken off the stage, so that the next picture shows just its own window on the backdrop.
        w->removeFromParent(true);
    }
}

}  // namespace
