// The result window: which layout and stars a clear shows, when its buttons wake, what next,
// retry and share do, and its pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/MasterViewport.h"
#include "data/UserData.h"
#include "display/CustomBlendMode.h"
#include "media/SoundPlayer.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/native/RecordingBrowser.h"
#include "scene/AbstractScene.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/kit/SampleGameGroup.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "support/stagetree/StageTreeGenerator.h"
#include "twitter/TwitterShareUtils.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/PopupWindow.h"
#include "ui/window/ResultWindow.h"
#include "ui/window/WindowEvent.h"
#include "utils/MathEx.h"

using namespace rabbit;
using Json = nlohmann::json;
using Star = ResultWindow::Star;

namespace {

// A scene with nothing of its own, launched by the fixture so that the windows have a current
// scene to be built on and to lock.
struct ResultScene : AbstractScene {};

// Members are built in the order written here and destroyed in reverse, after the destructor's
// body has run. The frame and asset groups therefore exist before the constructor launches the
// scene, and still exist while the destructor shuts it down.
struct ResultWindowTest : ::testing::Test {
    testsupport::Snapshot snapshot{platform::Rectangle(0, 0, 357, 640), 1};  // before the pictures
    std::unique_ptr<testsupport::FrameFixture> frame = std::make_unique<testsupport::FrameFixture>(357, 640);
    testsupport::SampleSystemGroup group{testsupport::playWindowSystemAssets()};
    testsupport::SampleGameGroup game{{"SHEET_GAME", "SHEET_GAME_WINDOW_EFFECT", "SE_GET_STAR"}};
    // Not owned: the recorder belongs to the installed platform browser, so this pointer is valid
    // until the destructor puts the previous one back.
    platform::RecordingBrowser* browser = nullptr;
    std::unique_ptr<platform::Browser> previousBrowser;
    // Sound names in the order they were played, added by the observer set in the constructor.
    std::vector<std::string> sounds;
    // One player per window: each window reads its own stored record.
    std::vector<std::unique_ptr<UserData>> players;
    // A stage of target time 30 s; the player's records are kept by the stage tree's nodes.
    std::shared_ptr<const GameNode> node = [] {
        // The tree has to be initialised before the lookup. This runs while the members are built,
        // so the node is ready before the constructor's body.
        StageTree::init(testsupport::StageTreeGenerator::build("AREA1: s1:game(30,5) > s2"));
        return std::dynamic_pointer_cast<const GameNode>(StageTree::getStageTree()->getNodeById("s1"));
    }();
    AbstractScene* scene = nullptr;

    ResultWindowTest() {
        CustomBlendMode::registerAll();
        auto b = std::make_unique<platform::RecordingBrowser>();
        // The raw pointer is taken before the move, because b is empty once install has the
        // recorder.
        browser = b.get();
        previousBrowser = platform::Browser::install(std::move(b));
        SoundPlayer::setPlayObserver([this](const std::string& n) { sounds.push_back(n); });
        AbstractScene::launch(std::make_unique<ResultScene>());
        scene = AbstractScene::current();
        // A constant draw makes whatever random values the effects take the same on each run, so
        // positions and pictures can be repeated.
        MathEx::setRandomSource([] { return 0.5; });
    }
    ~ResultWindowTest() override {
        // The observer holds this fixture's address, so it has to go before the sounds vector
        // does.
        SoundPlayer::setPlayObserver(nullptr);
        AbstractScene::shutdown();
        platform::Browser::install(std::move(previousBrowser));
        StageTree::reset();
    }
    // The tests count in seconds while the loop takes milliseconds: seconds(0.05) advances the
    // manual clock by 50.
    void seconds(double s) { frame->loop.advance(s * 1000); }

    // Opens a window for a play that ended with result. Without a stored record the player has
    // never cleared the stage, which is the first-clear case; a stored one is written before the
    // window is built, so it counts as the earlier play.
    std::shared_ptr<ResultWindow> open(std::optional<GameNodeRecordData> stored, GameNodeRecordData result) {
        // Held by pointer so that a growing vector does not move a UserData already handed to an
        // earlier window.
        auto& userdata = *players.emplace_back(std::make_unique<UserData>());
        if (stored) userdata.updateRecord(node->nodeId, *stored);
        auto w = std::make_shared<ResultWindow>(*scene, node, userdata, result);
        MasterViewport::windowLayer->addChild(w);
        w->show();
        return w;
    }
    // A touch that begins and ends on the same point with no time passing between, sent through
    // the foreground like a real one, so a button that is not touchable ignores it.
    void tap(const platform::DisplayObject& object) {
        auto p = testsupport::TouchStage::centreOf(object);
        frame->graphics.foreground->handleTouch({0, platform::RuntimeEvents::TouchPhase::Began, p.x, p.y});
        frame->graphics.foreground->handleTouch({0, platform::RuntimeEvents::TouchPhase::Ended, p.x, p.y});
    }
    // Counts the dialogs by type, because the result window under test lies in the same layer.
    int popups() const {
        int n = 0;
        for (auto& c : MasterViewport::windowLayer->children()) n += std::dynamic_pointer_cast<PopupWindow>(c) != nullptr;
        return n;
    }
};

// A finished play: time in seconds and the number of misses.
GameNodeRecordData cleared(double time, int miss) { return GameNodeRecordData(true, time, miss); }

TEST_F(ResultWindowTest, TheStoredRecordAndThisPlayDecideTheLayoutTheStarsAndWhenTheButtonsWake) {
    struct Case {
        const char* what;
        std::optional<GameNodeRecordData> stored;
        GameNodeRecordData play;
        // In the order clear, time, no miss, the same as names below.
        std::array<Star, 3> stars;
        double buttonsAt;
    };
    // The buttons wake at 0.7 s plus 0.3 s for each newly earned star: three new stars give 0.7 +
    // 0.9 = 1.6, none gives 0.7. A star from the stored record stays even if this play would not
    // earn it, as in the third case, where the one miss does not take the no-miss star away.
    const Case cases[] = {
        {"first clear, fast and clean", std::nullopt, cleared(20, 0), {Star::Animated, Star::Animated, Star::Animated}, 1.6},
        {"first clear, slow with misses", std::nullopt, cleared(31.2, 2), {Star::Animated, Star::Hidden, Star::Hidden}, 1.0},
        {"every star earned before, 2 s slower", cleared(25, 0), cleared(27, 1), {Star::Stored, Star::Stored, Star::Stored}, 0.7},
        {"30.7 s against 30 s earns the time star", cleared(40, 2), cleared(30.7, 0), {Star::Stored, Star::Animated, Star::Animated}, 1.3},
        {"cleared before, nothing new", cleared(50, 1), cleared(45, 3), {Star::Stored, Star::Hidden, Star::Hidden}, 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = open(c.stored, c.play);
        EXPECT_EQ(w->btn_retry != nullptr, c.stored.has_value()) << "retry only for a stage cleared before";
        EXPECT_EQ(w->getLayout()->componentName(), c.stored ? "COMPONENTS/G_RESULT_WITH_RETRY" : "COMPONENTS/G_RESULT");
        EXPECT_EQ(w->stars(), c.stars);
        const char* names[] = {ResultWindow::STAR_CLEAR, ResultWindow::STAR_BEAT_TIME, ResultWindow::STAR_NO_MISS};
        // A new star is still hidden here, since it appears during the sequence; a stored one is
        // there from the first frame.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w->getLayout()->part(names[i])->visible(), c.stars[i] == Star::Stored) << names[i] << " at the start";
        EXPECT_FALSE(w->btn_next->touchable());
        EXPECT_DOUBLE_EQ(w->btn_next->alpha(), 0.5);
        EXPECT_DOUBLE_EQ(w->btn_share->scaleX(), 0);
        // The two steps bracket the moment of waking: for 1.6 s the clock stands at 1.55 and then
        // at 1.65.
        seconds(c.buttonsAt - 0.05);
        EXPECT_FALSE(w->btn_next->touchable()) << "still asleep just before " << c.buttonsAt;
        // The layout of a first clear has no retry button, so the pointer is null there.
        if (w->btn_retry) {
            EXPECT_FALSE(w->btn_retry->touchable());
        }
        seconds(0.1);
        EXPECT_TRUE(w->btn_next->touchable()) << "awake just after " << c.buttonsAt;
        EXPECT_DOUBLE_EQ(w->btn_next->alpha(), 1);
        if (w->btn_retry) {
            EXPECT_TRUE(w->btn_retry->touchable());
        }
        seconds(0.3);
        EXPECT_DOUBLE_EQ(w->btn_share->scaleX(), 1) << "the share button has grown";
        // By now the animated stars have landed and look like the stored ones; the unearned ones
        // remain hidden.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w->getLayout()->part(names[i])->visible(), c.stars[i] != Star::Hidden) << names[i];
        w->removeFromParent(true);
    }
}

// Rounding to the nearest second would show 30.7 as 0:31, and 125.99 as 2:06 instead of 2:05. The
// same whole seconds explain why 30.7 s still earns the time star against a target of 30 s.
TEST_F(ResultWindowTest, TheRecordTextReadsBothTimesInWholeSecondsRoundedDown) {
    auto w = open(std::nullopt, cleared(30.7, 0));
    EXPECT_EQ(w->getLayout()->textField("textRecord")->text(), "クリアタイム 0:30\n目標タイム 0:30");
    auto slow = open(std::nullopt, cleared(125.99, 0));
    EXPECT_EQ(slow->getLayout()->textField("textRecord")->text(), "クリアタイム 2:05\n目標タイム 0:30");
}

// The clock stops at 0.45, 0.55, 0.85, 1.0 and 2.0 s: before the star shows, during its fall, just
// after landing, when the sparks are all out, and when the effects are gone.
TEST_F(ResultWindowTest, ANewStarFallsInAndLandsWithAStompItsSoundAndEightSparks) {
    auto w = open(cleared(50, 1), cleared(28, 1));  // only the time star is new
    auto star = w->getLayout()->part(ResultWindow::STAR_BEAT_TIME);
    // Counts the layout's images that show the first frame of the named texture. Textures are
    // compared by identity, so this relies on the provider returning the same object for the same
    // name.
    auto count = [&](const char* texture) {
        int n = 0;
        auto reference = game.provider()->getTexture(std::string(texture) + "0000");
        for (auto& c : w->getLayout()->children())
            if (auto i = std::dynamic_pointer_cast<platform::Image>(c); i && i->texture() == reference) ++n;
        return n;
    };
    seconds(0.45);
    EXPECT_FALSE(star->visible());
    seconds(0.1);
    EXPECT_TRUE(star->visible());
    EXPECT_GT(star->scaleX(), 1.5) << "falling from 2.5";
    EXPECT_LT(star->alpha(), 0.5);
    EXPECT_TRUE(sounds.empty());
    seconds(0.3);  // 0.85: landed at 0.8
    EXPECT_DOUBLE_EQ(star->scaleX(), 1);
    EXPECT_DOUBLE_EQ(star->alpha(), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SE_GET_STAR"), 1);
    EXPECT_EQ(count(ResultWindow::EFFECT_STARSTOMP), 1);
    // At 0.85 s the landing is 0.05 s old, enough for two or three sparks. Eight need about 0.16
    // s, so they are all out by the next stop at 1.0 s.
    EXPECT_GE(count(ResultWindow::EFFECT_CROSSLIGHT), 2) << "the sparks come one every 0.02 s";
    EXPECT_LT(count(ResultWindow::EFFECT_CROSSLIGHT), 8);
    seconds(0.15);
    EXPECT_EQ(count(ResultWindow::EFFECT_CROSSLIGHT), 8);
    seconds(1);
    EXPECT_EQ(count(ResultWindow::EFFECT_STARSTOMP), 0) << "effects leave when they end";
    EXPECT_EQ(count(ResultWindow::EFFECT_CROSSLIGHT), 0);
}

TEST_F(ResultWindowTest, NextAndRetryAreTheWindowsOwnEventsAndActOnlyOnceAwake) {
    auto w = open(cleared(25, 0), cleared(27, 1));
    std::vector<std::string> events;
    // Touch and close are listened to as well, so the exact comparison below also proves that
    // neither is sent.
    for (const char* e : {WindowEvent::NEXT, WindowEvent::RETRY, WindowEvent::TOUCH, WindowEvent::CLOSE})
        w->addEventListener(e, [&events, e](platform::Event&) { events.push_back(e); });
    // No star is new in this play, so the buttons wake at 0.7 s and are still asleep at 0.5 s.
    seconds(0.5);
    tap(*w->btn_next);
    tap(*w->btn_retry);
    EXPECT_TRUE(events.empty()) << "asleep during the sequence";
    seconds(1.5);
    // Retry goes first and next still answers afterwards: the window leaves it to its listeners to
    // act and to close it.
    tap(*w->btn_retry);
    tap(*w->btn_next);
    EXPECT_EQ(events, (std::vector<std::string>{WindowEvent::RETRY, WindowEvent::NEXT}));
    EXPECT_FALSE(w->isClosing()) << "it never closes itself";
}

// Three answers to the notice: accepted, refused by a result code other than 0, and a request that
// failed. Both failures end in a dialog and leave the browser alone.
TEST_F(ResultWindowTest, ShareOpensThePostLinkOnlyWhenTheServerTookTheNotice) {
    struct Case {
        const char* what;
        platform::Promise<Json> answer;
        bool opens;
        bool dialog;
    };
    // Built from the same node and play as the window below, so the opened address can be compared
    // as a whole.
    const std::string link = TwitterShareUtils::stageClearPostURL(*node, cleared(20, 0));
    Case cases[] = {
        {"code 0", platform::Promise<Json>::resolved(Json{{"result_code", 0}}), true, false},
        {"a refusal", platform::Promise<Json>::resolved(Json{{"result_code", 903}, {"result_message", "だめ"}}), false, true},
        {"a failed request", platform::Promise<Json>::rejected(platform::Error("down", 4)), false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One recorder serves all cases, so links of the case before must not be counted.
        browser->opened.clear();
        auto w = open(std::nullopt, cleared(20, 0));
        int calls = 0;
        // Takes the place of the server request: it counts the calls and hands back the answer of
        // the case.
        w->postedNotify = [&] {
            ++calls;
            return c.answer;
        };
        // Three new stars keep the buttons asleep until 1.6 s and the share button grows after
        // that, so 2 s is late enough to hit it.
        seconds(2);
        tap(*w->btn_share);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(scene->isLocked()) << "the whole action runs under the lock";
        seconds(0.8);
        EXPECT_EQ(browser->opened, c.opens ? std::vector<std::string>{link} : std::vector<std::string>{});
        EXPECT_EQ(popups(), c.dialog ? 1 : 0);
        // With a dialog the action ends after its OK, so the lock is checked once that is tapped
        // and the dialog has had time to close.
        if (c.dialog) {
            for (auto& child : MasterViewport::windowLayer->children())
                if (auto p = std::dynamic_pointer_cast<PopupWindow>(child)) tap(*p->getLayout()->button("buttonOK"));
            seconds(0.3);
        }
        EXPECT_FALSE(scene->isLocked());
        EXPECT_FALSE(w->isClosing()) << "the window stays";
        w->removeFromParent(true);
    }
}

// The answer is held back until the window is gone. Code 0 would open the link on a living window,
// so an empty list shows that the late answer was dropped.
TEST_F(ResultWindowTest, ADisposedWindowIsNotCalledBackByItsShare) {
    auto w = open(std::nullopt, cleared(20, 0));
    platform::Deferred<Json> answer;
    w->postedNotify = [&] { return answer.promise(); };
    seconds(2);
    tap(*w->btn_share);
    w->removeFromParent(true);
    answer.resolve(Json{{"result_code", 0}});
    seconds(0.5);
    EXPECT_TRUE(browser->opened.empty());
    EXPECT_FALSE(scene->isLocked()) << "the lock does not outlive the window's action";
}

TEST_F(ResultWindowTest, PicturesOfBothLayoutsMidSequenceAndSettled) {
    struct Case {
        const char* file;
        std::optional<GameNodeRecordData> stored;
        double at;
    };
    const Case cases[] = {
        {"result-first-clear-landing.png", std::nullopt, 0.85},
        {"result-first-clear.png", std::nullopt, 2.5},
        {"result-with-retry.png", cleared(25, 2), 2.5},
    };
    // Twice the frame's 357 by 640, and added before the windows so that it lies behind them. Its
    // red, 0x8F, is below the 0xC0 asked for below, so the bare backdrop cannot pass for the star.
    auto backdrop = MasterViewport::windowLayer->addChild(std::make_shared<platform::Quad>(714, 1280, 0x8FD0A0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto w = open(c.stored, cleared(27.4, 0));
        seconds(c.at);
        auto picture = snapshot.take(*frame->graphics.fgRoot, c.file);
        auto star = w->getLayout()->part(ResultWindow::STAR_CLEAR);
        auto p = star->getBounds(nullptr);  // screen pixels
        // The pixel is read as 0xRRGGBB: the shift by 16 gives red and the shift by 8 gives green.
        const unsigned centre = snapshot.at(picture, p.x + p.width / 2, p.y + p.height / 2);
        EXPECT_GT((centre >> 16) & 0xFF, 0xC0u) << "the clear star is gold";
        EXPECT_GT((centre >> 8) & 0xFF, 0x80u);
        w->removeFromParent(true);
    }
}

}  // namespace
