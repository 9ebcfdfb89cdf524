// The scene base's duties with the interface kit: the lock and its dimmer, user actions under the
// lock, server calls through connect, windows and dialogs as promises, the tap effect, the iris
// transitions and the colour fades.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "locales/Locales.h"
#include "media/SoundPlayer.h"
#include "utils/MathEx.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/native/RecordingBrowser.h"
#include "platform/runtime/Error.h"
#include "scene/AbstractScene.h"
#include "scene/ProgressIndicator.h"
#include "scene/TransitionHole.h"
#include "scene/VersionUpAlertWindow.h"
#include "support/LogRecorder.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/kit/SampleSystemGroup.h"
#include "scene/ConfirmPopup.h"
#include "platform/ui/NativeDialog.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/UIEffect.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"
#include "ui/window/Dimmer.h"
#include "ui/window/PopupWindow.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// Test double for the abstract scene. The using-declarations republish base members so the tests
// can call them directly, and `updates` counts the frames in which the scene was really stepped.
// Its type name matters too: it becomes the first half of the point names that a dropped-in window
// reports, as in "KitScene_PopupWindow".
struct KitScene : AbstractScene {
    int updates = 0;
    void onUpdate() override { ++updates; }
    using AbstractScene::background;
    using AbstractScene::bound;
    using AbstractScene::fadeInTween;
    using AbstractScene::fadeOutTween;
    using AbstractScene::foreground;
    using AbstractScene::lockScreen;
    using AbstractScene::postLater;
    using AbstractScene::setInterval;
    using AbstractScene::setTimeout;
    using AbstractScene::transitionIn;
    using AbstractScene::transitionOut;
};

// Shared stage for the tests below: a hand-driven loop, a recording browser, a list of played
// sounds and one launched KitScene. Time moves when a test calls seconds(), so promise handlers,
// tweens and timers wait for that call. The member order counts, since members are built top down
// and destroyed bottom up after the destructor body has run.
struct SceneKitTest : ::testing::Test {
    // The screen of 357 × 640 pixels (half the design frame); before the pictures.
    testsupport::Snapshot snapshot{platform::Rectangle(0, 0, 357, 640), 1};
    std::unique_ptr<testsupport::FrameFixture> frame = std::make_unique<testsupport::FrameFixture>(357, 640);
    testsupport::SampleSystemGroup group;
    // Borrowed view of the browser that was handed to Browser::install; it is valid until the
    // destructor puts the previous one back.
    platform::RecordingBrowser* browser = nullptr;
    std::unique_ptr<platform::Browser> previousBrowser;
    std::vector<std::string> sounds;
    // Owned by AbstractScene, not by the fixture. It goes stale once a test launches a successor,
    // so such tests must fetch the scene again through current().
    KitScene* scene = nullptr;

    SceneKitTest() {
        auto b = std::make_unique<platform::RecordingBrowser>();
        // The raw pointer has to be taken before the move, which leaves `b` empty.
        browser = b.get();
        previousBrowser = platform::Browser::install(std::move(b));
        SoundPlayer::setPlayObserver([this](const std::string& n) { sounds.push_back(n); });
        AbstractScene::launch(std::make_unique<KitScene>());
        // The cast holds because the KitScene launched on the line above is already the current
        // scene when launch returns.
        scene = static_cast<KitScene*>(AbstractScene::current());
    }
    ~SceneKitTest() override {
        // The observer captures `this`, so it is cleared before the fixture dies. The scene is
        // then shut down while the loop, the graphics and the sample group still exist, as members
        // are destroyed after this body.
        SoundPlayer::setPlayObserver(nullptr);
        AbstractScene::shutdown();
        platform::Browser::install(std::move(previousBrowser));
    }
    // The loop counts in milliseconds, so seconds(0.25) advances it by 250.
    void seconds(double s) { frame->loop.advance(s * 1000); }
    // Windows in the window layer, front-most last.
    std::vector<std::shared_ptr<UIWindow>> windows() const {
        // Windows already closing are left out, although they may still sit in the layer while
        // they animate away. An empty result therefore means that no window is open to the player,
        // not that the layer has no children.
        std::vector<std::shared_ptr<UIWindow>> out;
        for (auto& c : MasterViewport::windowLayer->children())
            if (auto w = std::dynamic_pointer_cast<UIWindow>(c); w && !w->isClosing()) out.push_back(w);
        return out;
    }
    int spinners() const {
        // Adds one for each child that is a ProgressIndicator; the bool of the comparison converts
        // to 0 or 1.
        int n = 0;
        for (auto& c : MasterViewport::windowLayer->children()) n += std::dynamic_pointer_cast<ProgressIndicator>(c) != nullptr;
        return n;
    }
    // Taps a button of the front window through the foreground tree (screen pixels).
    void tapButton(const std::string& name) {
        // Needs at least one open window, since back() on an empty vector is undefined. Callers
        // let time pass and check windows() first.
        auto w = windows().back();
        auto b = w->getLayout()->button(name);
        auto p = testsupport::TouchStage::centreOf(*b);
        // Began and Ended use the same touch id and the same point, so the pair reads as a tap and
        // not as a drag. Going through the foreground root also exercises hit testing, so a button
        // that is covered or untouchable would not react.
        frame->graphics.foreground->handleTouch({0, platform::RuntimeEvents::TouchPhase::Began, p.x, p.y});
        frame->graphics.foreground->handleTouch({0, platform::RuntimeEvents::TouchPhase::Ended, p.x, p.y});
    }
};

// Brightness 1 means no dimming, and the second argument of lockScreen is the brightness to fade
// to. The first lock asks for 0.5 and the later one takes the default, which the last brightness
// check shows to be 0.6.
TEST_F(SceneKitTest, TheLockFadesItsDimmerInAndOutAndALockDuringTheFadeStartsANewOne) {
    scene->lockScreen(true, 0.5);
    auto dimmer = scene->lockDimmer();
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(scene->foreground->getChildAt(-1), dimmer) << "on top of the foreground";
    EXPECT_DOUBLE_EQ(dimmer->brightness(), 1);
    seconds(0.25);
    EXPECT_DOUBLE_EQ(dimmer->brightness(), 0.5);
    scene->lockScreen(false);
    // Stops partway through the fade-out, so the next lock meets a dimmer that is still on its way
    // back to 1.
    seconds(0.1);
    EXPECT_GT(dimmer->brightness(), 0.5);
    EXPECT_LT(dimmer->brightness(), 1);
    scene->lockScreen(true);
    EXPECT_EQ(dimmer->parent(), nullptr) << "the fading dimmer is gone at once";
    ASSERT_NE(scene->lockDimmer(), dimmer);
    // The new dimmer starts again from full brightness instead of taking over the value the old
    // one had reached.
    EXPECT_DOUBLE_EQ(scene->lockDimmer()->brightness(), 1);
    seconds(0.25);
    EXPECT_DOUBLE_EQ(scene->lockDimmer()->brightness(), 0.6);
    scene->lockScreen(false);
    seconds(0.25);
    EXPECT_EQ(scene->lockDimmer(), nullptr);
    // Counts children as well as checking the pointer, so a dimmer that was forgotten but left in
    // the tree would be noticed.
    EXPECT_EQ(scene->foreground->numChildren(), 0);
}

// The ruby shop that is stepped while locked is the economy operations' (their own test).
TEST_F(SceneKitTest, WhileLockedTheUpdatePausesAndTheBackKeyIsSwallowed) {
    // A target brightness of 1 locks without any visible dimming, which separates the effect of
    // the lock from that of the picture.
    scene->lockScreen(true, 1);
    seconds(0.1);
    EXPECT_EQ(scene->updates, 0);
    // notifyBackKey returns false when somebody consumed the key and true when nobody wanted it.
    // The checks on the back key further down read the same way.
    EXPECT_FALSE(frame->loop.notifyBackKey()) << "swallowed even without dimming";
}

// Follows one successful command: the lock and the start event come at once, within the call,
// while the unlocking, the result and the end event wait for the loop to turn after the promise
// settles.
TEST_F(SceneKitTest, AnExclusiveCommandLocksUntilItSettlesAndAnnouncesBothEnds) {
    std::vector<std::string> events;
    // The event is captured by value because the listener outlives this loop variable; `events`
    // outlives the listener's use and can be captured by reference.
    for (auto e : {CommonSceneEvent::EXCLUSIVE_COMMAND_START, CommonSceneEvent::EXCLUSIVE_COMMAND_END})
        scene->addEventListener(e, [&events, e](platform::Event&) { events.push_back(e); });
    platform::Deferred<int> command;
    // The outer optional tells whether the handler ran at all, the inner one whether the command
    // gave a value. A failed command ends as a set outer with an empty inner.
    std::optional<std::optional<int>> result;
    scene->exclusiveCommand(command.promise()).then([&](const std::optional<int>& v) { result = v; });
    EXPECT_TRUE(scene->isLocked());
    EXPECT_EQ(events, std::vector<std::string>{"exclusiveCommandStart"});
    command.resolve(7);
    seconds(0.01);
    EXPECT_FALSE(scene->isLocked());
    EXPECT_EQ(result, std::optional<int>(7));
    EXPECT_EQ(events.back(), "exclusiveCommandEnd");
}

// The first command to settle must not free the screen for the other one, so the lock has to last
// until the later of the two is done.
TEST_F(SceneKitTest, OverlappingCommandsKeepTheLockUntilBothHaveSettled) {
    platform::Deferred<int> first, second;
    scene->exclusiveCommand(first.promise()).done();
    scene->exclusiveCommand(second.promise()).done();
    first.resolve(1);
    seconds(0.01);
    EXPECT_TRUE(scene->isLocked()) << "the second command still runs";
    second.resolve(2);
    seconds(0.01);
    EXPECT_FALSE(scene->isLocked());
}

// A failure is turned into a dialog and an empty result instead of a rejection. The caller's
// handler waits for the player to close that dialog, and so does the lock.
TEST_F(SceneKitTest, AFailedCommandShowsItsMessageKeepsTheLockUntilClosedAndYieldsNone) {
    testsupport::LogRecorder log;
    std::optional<std::optional<int>> result;
    scene->exclusiveCommand(platform::Promise<int>::rejected(platform::Error("通信に失敗しました", 4101)))
        .then([&](const std::optional<int>& v) { result = v; });
    // Gives the rejection its turn and the dialog time to arrive before its button is tapped.
    seconds(0.7);
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<PopupWindow>(windows().back()), nullptr);
    EXPECT_TRUE(scene->isLocked());
    // Still unset: the command has failed, but its chain is held back by the open dialog.
    EXPECT_FALSE(result);
    tapButton("buttonOK");
    seconds(0.01);
    EXPECT_FALSE(scene->isLocked());
    ASSERT_TRUE(result);
    // The handler ran and got no value, which is how callers tell a failure that was already shown
    // from a success.
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(log.contains("通信に失敗しました"));
}

// Result codes that connect has no special treatment for, such as 50, go to the caller as ordinary
// answers, message included. An answer without a result_code passes too but logs a warning, and a
// null answer both warns and rejects.
TEST_F(SceneKitTest, ConnectShowsTheSpinnerAndPassesOrdinaryAnswersOn) {
    struct Case {
        Json answer;
        bool fails;
        bool warns;
    };
    const Case cases[] = {
        {Json{{"result_code", 0}}, false, false},
        {Json{{"result_code", 50}, {"result_message", "no"}}, false, false},
        {Json{{"other", 1}}, false, true},
        {Json(nullptr), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        testsupport::LogRecorder log;
        platform::Deferred<Json> request;
        std::optional<Json> passed;
        bool failed = false;
        scene->connect(request.promise()).then([&](const Json& a) { passed = a; }, [&](const platform::Error&) { failed = true; });
        // Checked before the loop turns: the spinner is put up inside the connect call itself.
        EXPECT_EQ(spinners(), 1);
        request.resolve(c.answer);
        seconds(0.01);
        EXPECT_EQ(spinners(), 0) << "gone once it settled";
        EXPECT_EQ(failed, c.fails);
        if (!c.fails) {
            EXPECT_EQ(passed, c.answer);
        }
        EXPECT_EQ(log.contains("[WARNING]"), c.warns);
    }
    // A failure passes through untouched.
    platform::Error seen;
    scene->connect(platform::Promise<Json>::rejected(platform::Error("down", 7))).then([](const Json&) {}, [&](const platform::Error& e) {
        seen = e;
    });
    seconds(0.01);
    EXPECT_EQ(seen.code(), 7);
}

// Something a scene starts that calls back later: `start` returns the chain (if any) whose
// handlers count in `ran` once `input` settles, a dialog is closed or time passes.
struct PendingWork {
    const char* name;
    // Whether the input promise is rejected or resolved once the work has been started. Cases that
    // ignore the input leave it false.
    bool fails;
    // Gets the scene, the input and the counter. It returns nullopt where the scene offers no
    // promise, as with timers, and then only the counter can be checked.
    std::function<std::optional<platform::Promise<void>>(KitScene&, const platform::Promise<Json>&, int&)> start;
};

// Runs each kind of work twice. The live run proves that the work does reach its handler, without
// which a count of zero in the disposed run would prove nothing.
TEST_F(SceneKitTest, ADisposedScenesCommandsWindowsTimersAndChainsRunNothingAfterwards) {
    using Maybe = std::optional<platform::Promise<void>>;
    const PendingWork cases[] = {
        {"exclusive command", false,
         [](KitScene& s, const platform::Promise<Json>& in, int& ran) -> Maybe {
             return s.exclusiveCommand(in).then([&ran](const std::optional<Json>&) { ++ran; });
         }},
        {"failed exclusive command, its dialog open", true,
         [](KitScene& s, const platform::Promise<Json>& in, int& ran) -> Maybe {
             return s.exclusiveCommand(in).then([&ran](const std::optional<Json>&) { ++ran; });
         }},
        {"exclusive command with listeners", true,
         [](KitScene& s, const platform::Promise<Json>& in, int& ran) -> Maybe {
             // Both listeners count, so the case notices whichever one fires. The trailing empty
             // handler turns the int promise into the void promise that `start` has to return.
             return s.exclusiveCommandWithListener(
                         in, [&ran](const Json&) { return ++ran; }, [&ran](const platform::Error&) { return ++ran; })
                 .then([](int) {});
         }},
        {"server call", false,
         [](KitScene& s, const platform::Promise<Json>& in, int& ran) -> Maybe {
             return s.connect(in).then([&ran](const Json&) { ++ran; });
         }},
        {"window", false,
         [](KitScene& s, const platform::Promise<Json>&, int& ran) -> Maybe {
             // This window does not wait for the input; the tap on its OK button further down is
             // what closes it in the live run.
             auto w = std::make_shared<PopupWindow>(PopupWindow::CONFIRM_SMALL, std::nullopt, nullptr, false);
             return s.showUIWindow(w, false).then([&ran](const std::any&) { ++ran; });
         }},
        {"transition", false,
         [](KitScene& s, const platform::Promise<Json>&, int& ran) -> Maybe {
             return s.transitionOut(0, 640).then([&ran] { ++ran; });
         }},
        {"own chain", false,
         [](KitScene& s, const platform::Promise<Json>& in, int& ran) -> Maybe {
             return s.bound(in).then([&ran](const Json&) { ++ran; });
         }},
        {"timeout", false,
         [](KitScene& s, const platform::Promise<Json>&, int& ran) -> Maybe {
             s.setTimeout(100, [&ran] { ++ran; });
             return std::nullopt;
         }},
        {"interval", false,
         [](KitScene& s, const platform::Promise<Json>&, int& ran) -> Maybe {
             s.setInterval(100, [&ran] { ++ran; });
             return std::nullopt;
         }},
        {"later turn", false,
         [](KitScene& s, const platform::Promise<Json>&, int& ran) -> Maybe {
             s.postLater([&ran] { ++ran; });
             return std::nullopt;
         }},
    };
    for (const auto& c : cases) {
        for (bool disposed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (disposed ? ", disposed" : ", live"));
            // Every round needs a scene of its own, because a disposed round has replaced the one
            // before. Draining lets the predecessor's leftover turns finish, so they cannot be
            // mistaken for the work under test.
            AbstractScene::launch(std::make_unique<KitScene>());
            frame->loop.drain();
            auto& s = *static_cast<KitScene*>(AbstractScene::current());
            int ran = 0;
            platform::Deferred<Json> input;
            Maybe chain = c.start(s, input.promise(), ran);
            // Disposal comes after the work has started and before its input settles, the moment
            // when a callback could still be on its way to a scene that is gone.
            if (disposed) {
                // The successor disposes the scene; the next turns free it, so a callback that
                // still reached it would touch freed memory.
                AbstractScene::launch(std::make_unique<KitScene>());
                // Looked at before the loop drains, so the spinner has to go during the launch and
                // not in some later turn.
                EXPECT_EQ(spinners(), 0) << "the spinner leaves with its scene";
                frame->loop.drain();
            }
            if (c.fails)
                input.reject(platform::Error("down", 7));
            else
                input.resolve(Json{{"result_code", 0}});
            seconds(0.7);
            // Closes the dialog of the failed command or the window case in a live run. After a
            // disposal no window is left to tap.
            if (!windows().empty()) tapButton("buttonOK");
            // Long enough for the slowest case: transitionOut needs about one second, while the
            // timers are due after 0.1 s.
            seconds(1);
            // Compares with zero instead of one, because the interval fires every 0.1 s and has
            // counted many times by now.
            EXPECT_EQ(ran > 0, !disposed);
            // A chain of a disposed scene is not left pending; it rejects with a cancellation,
            // which its holder can tell apart from a real error such as code 7.
            if (disposed && chain) {
                ASSERT_TRUE(chain->isRejected());
                EXPECT_TRUE(platform::CancelToken::isCancellation(chain->error()));
            }
            EXPECT_EQ(spinners(), 0);
            EXPECT_TRUE(windows().empty());
            // In a disposed round this is the successor, which must not inherit the lock of the
            // command its predecessor was running.
            EXPECT_FALSE(AbstractScene::current()->isLocked());
            if (disposed) {
                // Not asked of a live round, where the interval is rightly still running.
                EXPECT_EQ(frame->loop.pendingTimers(), 0u) << "no timer of a scene outlives it";
            }
        }
    }
}

// A result code that ends the application, with the locale key of the text that explains it.
// Several codes may share one key, as 820 to 822 do.
struct TerminatingCode {
    int code;
    const char* label;
};

// As a parameterised fixture it gives each code a new loop, so the exit code set for one cannot
// show up in the next.
struct TerminatingCodeTest : SceneKitTest, ::testing::WithParamInterface<TerminatingCode> {};

// The flow stops at the dialog: the promise of connect neither resolves nor rejects, the spinner
// keeps turning, and the tap on OK is what sets the exit code.
TEST_P(TerminatingCodeTest, ShowsItsDialogAndEndsTheApplicationWithAFailureStatus) {
    const auto c = GetParam();
    bool settled = false;
    scene->connect(platform::Promise<Json>::resolved(Json{{"result_code", c.code}})).always([&] { settled = true; });
    seconds(0.7);
    ASSERT_EQ(windows().size(), 1u);
    auto popup = std::dynamic_pointer_cast<PopupWindow>(windows().back());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLayout()->componentName(), ComponentID::DG_CONFIRM_L);
    EXPECT_FALSE(popup->getLayout()->part("buttonClose")->visible()) << "not backable";
    const std::string text = Locales::text(c.label, c.code);
    EXPECT_FALSE(text.empty()) << "the sample locale holds " << c.label;
    // The application is still running while the dialog waits for its answer.
    EXPECT_FALSE(frame->loop.exitCode());
    EXPECT_EQ(spinners(), 1) << "still turning beneath the dialog";
    tapButton("buttonOK");
    seconds(0.01);
    ASSERT_TRUE(frame->loop.exitCode());
    EXPECT_NE(*frame->loop.exitCode(), 0) << "a terminated application did not succeed";
    EXPECT_FALSE(settled) << "the flow never goes on";
}

INSTANTIATE_TEST_SUITE_P(Codes, TerminatingCodeTest,
                         ::testing::Values(TerminatingCode{20, "termination_android_20"}, TerminatingCode{100, "termination_android_100"},
                                           TerminatingCode{820, "termination_android_restart"},
                                           TerminatingCode{821, "termination_android_restart"},
                                           TerminatingCode{822, "termination_android_restart"}));

// Code 801 swaps the answer for a window the player can't get past. Its OK button opens the store
// page and leaves the window where it was, and the caller's promise stays unsettled.
TEST_F(SceneKitTest, VersionUpCodesLeaveThePlayerOnTheStoreWindow) {
    bool settled = false;
    scene->connect(platform::Promise<Json>::resolved(Json{{"result_code", 801}, {"result_message", "新しいバージョンがあります"}}))
        .always([&] { settled = true; });
    seconds(0.7);
    ASSERT_EQ(windows().size(), 1u);
    auto w = std::dynamic_pointer_cast<VersionUpAlertWindow>(windows().back());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getLayout()->componentName(), ComponentID::STORE_WINDOW_GOOGLE);
    EXPECT_EQ(w->backKanbanButton, nullptr) << "not backable";
    tapButton("buttonOK");
    // The second tap finds the same window, since tapButton looks for one that is not closing. The
    // two entries in browser->opened confirm that both taps worked.
    tapButton("buttonOK");
    seconds(1);
    EXPECT_EQ(browser->opened, (std::vector<std::string>{VersionUpAlertWindow::storePage(), VersionUpAlertWindow::storePage()}));
    EXPECT_EQ(windows().size(), 1u) << "it never closes";
    EXPECT_FALSE(settled);
    // True means that nobody took the key, so it is left to the system although a window is open.
    EXPECT_TRUE(frame->loop.notifyBackKey()) << "no listener of its own";
}

// Follows a backable window from its first turn to its end. The back button is there at once, but
// the back-key listener joins a turn later, so a key pressed in the turn that opened the window
// does not close it.
TEST_F(SceneKitTest, ABackableWindowGetsABackButtonAndTheBackKeyFromTheNextTurn) {
    std::any result;
    auto w = std::make_shared<PopupWindow>(PopupWindow::DECIDE_YES_SMALL, std::nullopt, nullptr, true);
    scene->showUIWindow(w).then([&](const std::any& r) { result = r; });
    auto back = std::dynamic_pointer_cast<ImageButton>(w->backKanbanButton);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->parent(), MasterViewport::windowLayer.get());
    // The back button sits directly beneath its window in child order, so the window is drawn over
    // it where they overlap.
    EXPECT_EQ(MasterViewport::windowLayer->getChildIndex(back.get()) + 1, MasterViewport::windowLayer->getChildIndex(w.get()));
    EXPECT_TRUE(frame->loop.notifyBackKey()) << "not yet in the same turn";
    seconds(0.4);
    // By now the button has finished its entrance: 100 units in from the left edge of the view and
    // no longer rotated.
    EXPECT_DOUBLE_EQ(back->x(), AppInfo::view().x + 100);
    EXPECT_DOUBLE_EQ(back->y(), 1280);
    EXPECT_DOUBLE_EQ(back->rotation(), 0);
    // Drops the sounds made while opening, so the list below holds just what the back key caused.
    sounds.clear();
    EXPECT_FALSE(frame->loop.notifyBackKey());
    seconds(0.01);
    // The back key gives the same result as the close button. any_cast throws if no string
    // arrived, so a promise that never settled fails here too.
    EXPECT_EQ(std::any_cast<std::string>(result), ButtonType::CLOSE);
    EXPECT_EQ(sounds, std::vector<std::string>{"SE_SYS_CANCEL"});
    EXPECT_EQ(back->parent(), nullptr);
    EXPECT_TRUE(w->isClosing());
    EXPECT_TRUE(frame->loop.notifyBackKey()) << "its listener went with it";
}

// Scripted runs wait for a window by the scene's and the window's names, once it has dropped in;
// a window whose scene left first reports nothing.
TEST_F(SceneKitTest, AWindowReportsItsPointOnceItHasDroppedIn) {
    // Taking the points also empties the list, so this call clears whatever was reported earlier.
    AbstractScene::takeReportedPoints();
    scene->showUIWindow(std::make_shared<PopupWindow>(PopupWindow::CONFIRM_SMALL, std::nullopt, nullptr, false), false).done();
    seconds(UIWindow::DROP_SECONDS / 2);
    EXPECT_TRUE(AbstractScene::takeReportedPoints().empty()) << "still dropping";
    // One and a half drop times have now passed since the window was shown.
    seconds(UIWindow::DROP_SECONDS);
    EXPECT_EQ(AbstractScene::takeReportedPoints(), std::vector<std::string>{"KitScene_PopupWindow"});

    scene->showUIWindow(std::make_shared<PopupWindow>(PopupWindow::CONFIRM_SMALL, std::nullopt, nullptr, false), false).done();
    // The scene leaves in the same turn, before its second window has dropped in; two full drop
    // times later there must still be no report.
    AbstractScene::launch(std::make_unique<KitScene>());
    seconds(UIWindow::DROP_SECONDS * 2);
    EXPECT_TRUE(AbstractScene::takeReportedPoints().empty());
}

// The listener of a backable window is attached a turn after the window is shown. If the scene
// leaves in between, that late step must not happen, or the successor's back key would go to a
// window that no longer exists.
TEST_F(SceneKitTest, TheWindowOfASceneThatLeavesInTheSameTurnTakesNoBackKey) {
    auto w = std::make_shared<PopupWindow>(PopupWindow::DECIDE_YES_SMALL, std::nullopt, nullptr, true);
    bool answered = false;
    scene->showUIWindow(w).then([&](const std::any&) { answered = true; });
    AbstractScene::launch(std::make_unique<KitScene>());
    seconds(0.4);
    EXPECT_EQ(Terminal::backKeyListenerCount(), 0u);
    EXPECT_TRUE(frame->loop.notifyBackKey()) << "the successor's back key is nobody's";
    seconds(0.01);
    EXPECT_FALSE(answered);
}

TEST_F(SceneKitTest, AWindowThatIsNotBackableLeavesTheBackKeyToWhoeverHadIt) {
    std::vector<std::string> log;
    // Stands for a listener that was there before the window; it must still be the one that gets
    // the key.
    Terminal::attachBackKeyListener(BackKeyListener::make([&] { log.push_back("before"); }));
    auto w = std::make_shared<PopupWindow>(PopupWindow::CONFIRM_SMALL, std::nullopt, nullptr, false);
    scene->showUIWindow(w, false).done();
    EXPECT_EQ(w->backKanbanButton, nullptr);
    seconds(0.1);
    frame->loop.notifyBackKey();
    EXPECT_EQ(log, std::vector<std::string>{"before"});
}

// The lock of a running command swallows the back key, yet a backable window opened over it must
// come first, or the player could not dismiss it until the command ended. The result CLOSE shows
// that the window got the key, since false alone would also fit the lock.
TEST_F(SceneKitTest, TheBackKeyClosesABackableWindowEvenDuringACommand) {
    platform::Deferred<int> command;
    scene->exclusiveCommand(command.promise()).done();
    std::optional<std::string> result;
    scene->showAlert(PopupWindow::DECIDE_YES_SMALL, std::string("title"), "text", true).then([&](const std::string& r) { result = r; });
    seconds(0.1);
    EXPECT_FALSE(frame->loop.notifyBackKey());
    seconds(0.01);
    EXPECT_EQ(result, std::optional<std::string>(ButtonType::CLOSE));
}

TEST_F(SceneKitTest, ShowConfirmSmallResolvesWhicheverWayItCloses) {
    for (const char* how : {"buttonOK", "buttonClose"}) {
        SCOPED_TRACE(how);
        bool done = false;
        scene->showConfirmSmall("メッセージ", true).then([&] { done = true; });
        seconds(0.7);
        tapButton(how);
        // Leaves time for the closing, so that the next round starts without a window.
        seconds(0.3);
        EXPECT_TRUE(done);
        EXPECT_TRUE(windows().empty());
    }
    // Without an error there is no promise to wait for, so callers have to check the optional
    // before chaining on it.
    EXPECT_FALSE(scene->showErrorDialog(std::nullopt).has_value());
    seconds(0.7);
    EXPECT_TRUE(windows().empty()) << "no error, no dialog";
}

// Began puts one effect at the finger and Ended adds a second one made of ten parts. Both remove
// themselves, so the layer is empty again within a second.
TEST_F(SceneKitTest, ATouchOnTheForegroundTreeShowsTheTapEffectsWhichFreeThemselves) {
    auto& layer = *MasterViewport::windowEffectLayer;
    frame->graphics.foreground->handleTouch({0, platform::RuntimeEvents::TouchPhase::Began, 100, 200});
    ASSERT_EQ(layer.numChildren(), 1);
    auto circle = std::dynamic_pointer_cast<UIEffect>(layer.getChildAt(0));
    ASSERT_NE(circle, nullptr);
    // Touches come in screen pixels while the effect is placed in the coordinates of its layer,
    // hence the conversion before comparing.
    auto p = layer.globalToLocal({100, 200});
    EXPECT_DOUBLE_EQ(circle->x(), p.x);
    frame->graphics.foreground->handleTouch({0, platform::RuntimeEvents::TouchPhase::Moved, 110, 210});
    EXPECT_EQ(layer.numChildren(), 1) << "a move adds nothing";
    frame->graphics.foreground->handleTouch({0, platform::RuntimeEvents::TouchPhase::Ended, 110, 210});
    ASSERT_EQ(layer.numChildren(), 2);
    EXPECT_EQ(std::dynamic_pointer_cast<UIEffect>(layer.getChildAt(1))->numChildren(), 10);
    seconds(1);
    EXPECT_EQ(layer.numChildren(), 0);
}

// The closed iris stays behind on purpose, so that the scene remains covered after transitionOut
// has resolved. transitionIn brings an iris of its own and takes away just that one.
TEST_F(SceneKitTest, TransitionOutLeavesTheClosedIrisAndTransitionInRemovesItsOwn) {
    bool out = false;
    scene->transitionOut(0, 640).then([&] { out = true; });
    EXPECT_EQ(sounds, std::vector<std::string>{"SE_SYS_WIPE_IN"});
    // Both layers refuse touches from the moment of the call, before the iris has moved.
    EXPECT_FALSE(scene->foreground->touchable());
    EXPECT_FALSE(scene->background->touchable());
    seconds(0.9);
    EXPECT_FALSE(out) << "waits 0.2 s on the closed iris";
    // Brings the total to 1.05 s, so closing and the wait together last between 0.9 and 1.05 s.
    seconds(0.15);
    EXPECT_TRUE(out);
    auto hole = std::dynamic_pointer_cast<TransitionHole>(scene->foreground->getChildAt(-1));
    ASSERT_NE(hole, nullptr);
    EXPECT_DOUBLE_EQ(hole->size(), 0);
    bool in = false;
    scene->transitionIn(0, 640).then([&] { in = true; });
    seconds(0.7);
    EXPECT_TRUE(in);
    EXPECT_EQ(scene->foreground->numChildren(), 1) << "only the closed iris of transitionOut is left";
}

// Creating the tween already adds the covering quad, but touches are blocked only once it plays.
// At the end the quad is removed while the foreground stays untouchable, so whoever starts a fade
// has to switch touches on again.
TEST_F(SceneKitTest, AFadeTweenCoversTheViewLeavesTheForegroundUntouchableAndCallsItsEnd) {
    bool ended = false;
    auto tween = scene->fadeInTween(0xFFFFFF, 0.5, nullptr, [&] { ended = true; });
    auto quad = std::dynamic_pointer_cast<platform::Quad>(scene->foreground->getChildAt(-1));
    ASSERT_NE(quad, nullptr);
    EXPECT_DOUBLE_EQ(quad->alpha(), 1);
    EXPECT_DOUBLE_EQ(quad->width(), AppInfo::view().width);
    EXPECT_TRUE(scene->foreground->touchable()) << "nothing before it plays";
    tween.play();
    EXPECT_FALSE(scene->foreground->touchable());
    seconds(0.6);
    EXPECT_TRUE(ended);
    EXPECT_EQ(quad->parent(), nullptr);
    EXPECT_FALSE(scene->foreground->touchable()) << "the caller restores it";
    // The opposite fade starts from a transparent quad. It is never played here; only its starting
    // state is checked.
    auto out = scene->fadeOutTween(0x000000, 0.2);
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<platform::Quad>(scene->foreground->getChildAt(-1))->alpha(), 0);
}

TEST_F(SceneKitTest, TheIrisCoversTheViewClosedAndNothingWhenWideOpen) {
    for (double size : {0.0, 500.0, 4000.0}) {
        SCOPED_TRACE(size);
        auto holder = std::make_shared<platform::Sprite>();
        // The iris is laid out in design units, twice the screen's pixels. Halving it brings its
        // centre at y 640 to pixel row 320.
        holder->setScale(0.5);
        auto hole = holder->addChild(std::make_shared<TransitionHole>());
        hole->setPosY(640);
        hole->setSize(size);
        auto picture = snapshot.take(*holder, "iris-" + std::to_string(int(size)) + ".png");
        // The pattern is pink; the backdrop beneath is blue.
        auto pattern = [&](double x, double y) {
            // Reads red from the top byte of the colour and blue from the lowest. More red than
            // blue means pattern, otherwise the backdrop shows through.
            unsigned c = snapshot.at(picture, x, y);
            return (c >> 16 & 0xFF) > (c & 0xFF);
        };
        EXPECT_EQ(pattern(357 / 2.0, 320), size == 0) << "open in the middle unless closed";
        // Halved by the holder, size 500 becomes 250 pixels, while the corner at (5, 5) lies about
        // 360 from the centre at (178.5, 320), so it stays covered. Size 4000 becomes 2000 and
        // reaches well past it.
        EXPECT_EQ(pattern(5, 5), size != 4000) << "the corners covered unless wide open";
    }
}

TEST_F(SceneKitTest, TheSpinnerStartsAnywhereAndTurnsEveryFrame) {
    std::shared_ptr<platform::Sprite> holder = MasterViewport::windowLayer;
    auto spinner = holder->addChild(std::make_shared<ProgressIndicator>());
    EXPECT_DOUBLE_EQ(spinner->x(), 357);
    EXPECT_DOUBLE_EQ(spinner->y(), 640);
    // The starting angle differs from spinner to spinner, so the turn is measured against this
    // value.
    const double r = spinner->rotation();
    frame->graphics.foreground->advanceTime(1 / 60.0);
    // remainder() ignores full turns, so the check holds even if the angle is wrapped. Going from
    // 3.1 to 3.2 may be stored as about -3.083; the difference of -6.183 still comes out as 0.1.
    EXPECT_NEAR(std::remainder(spinner->rotation() - r, 2 * MathEx::PI), 0.1, 1e-9);
    spinner->stopRotation();
    frame->graphics.foreground->advanceTime(1 / 60.0);
    // Still 0.1 from the start and not 0.2: the second frame added nothing after stopRotation.
    EXPECT_NEAR(std::remainder(spinner->rotation() - r, 2 * MathEx::PI), 0.1, 1e-9);
    spinner->removeFromParent(true);
}

// The scene's dialogs as the player sees them: the termination alert, the version-up window, an
// error over a lock, a yes/no question with its back button, the busy spinner.
TEST_F(SceneKitTest, TheScenesDialogsDraw) {
    std::shared_ptr<platform::Sprite> layer = MasterViewport::windowLayer;
    // A flat colour over the whole design frame gives the pixel check below a known value for "no
    // window here".
    scene->foreground->addChild(std::make_shared<platform::Quad>(714, 1280, 0x8FD0A0));
    struct Shot {
        const char* name;
        std::function<void()> open;
    };
    const Shot shots[] = {
        {"scene-termination.png", [&] { scene->connect(platform::Promise<Json>::resolved(Json{{"result_code", 821}})).done(); }},
        {"scene-version-up.png",
         [&] {
             scene->connect(platform::Promise<Json>::resolved(
                                Json{{"result_code", 800}, {"result_message", "新しいバージョンが出ています。ストアから更新してください。"}}))
                 .done();
         }},
        {"scene-error.png", [&] { scene->exclusiveCommand(platform::Promise<int>::rejected(platform::Error("通信エラーが発生しました"))).done(); }},
        {"scene-question.png",
         [&] { scene->showAlert(PopupWindow::DECIDE_YES_SMALL, std::string("かくにん"), "ステージをはじめますか？", true).done(); }},
    };
    for (const auto& s : shots) {
        SCOPED_TRACE(s.name);
        s.open();
        seconds(0.8);
        ASSERT_EQ(windows().size(), 1u);
        auto picture = snapshot.take(*frame->graphics.fgRoot, s.name);
        // The window stands in the middle of the screen over the scene.
        EXPECT_NE(snapshot.at(picture, 357 / 2.0, 300), 0x8FD0A0u);
        // Works on a copy of the list, because removing a child changes the layer's own list while
        // it is being walked.
        auto children = layer->children();
        for (auto& c : children) c->removeFromParent(true);
        // The error shot keeps its lock until its dialog is closed, and here the dialog is simply
        // removed. Without this unlock the next shot would be drawn under the old dimmer.
        if (scene->isLocked()) scene->lockScreen(false);
        seconds(0.3);
    }
}

// A message longer than a dialog's frame wraps inside it, and one still too tall for the room
// above the buttons is shrunk to fit; a short one keeps its size. Pictures of each.
TEST_F(SceneKitTest, ALongMessageStaysInsideItsDialogsFrame) {
    std::shared_ptr<platform::Sprite> layer = MasterViewport::windowLayer;
    scene->foreground->addChild(std::make_shared<platform::Quad>(714, 1280, 0x8FD0A0));
    std::string sentence = "通信に失敗しました。電波の良いところでもう一度お試しください。";
    std::string many;
    // Four sentences; the large dialog gets eight, as it has more room to fill.
    for (int i = 0; i < 4; ++i) many += sentence;
    struct Case {
        const char* name;
        const char* kind;
        std::string text;
        // Too long for the dialog in full-size type.
        bool shrunk;
    };
    const Case cases[] = {
        {"dialog-short.png", PopupWindow::CONFIRM_SMALL, "OK", false},
        {"dialog-long.png", PopupWindow::CONFIRM_SMALL, sentence, false},
        {"dialog-longer.png", PopupWindow::CONFIRM_SMALL, sentence + sentence + sentence, true},
        {"dialog-very-long-small.png", PopupWindow::DECIDE_YES_SMALL, many, true},
        {"dialog-very-long-large.png", PopupWindow::CONFIRM_LARGE, many + many, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->showAlert(c.kind, std::string("おしらせ"), c.text, true).done();
        // Waits for the window to come to rest before its picture is taken and its boxes are
        // measured.
        seconds(0.8);
        ASSERT_EQ(windows().size(), 1u);
        auto window = std::dynamic_pointer_cast<PopupWindow>(windows().back());
        ASSERT_NE(window, nullptr);
        snapshot.take(*frame->graphics.fgRoot, c.name);
        const auto& layout = window->getLayout();
        const platform::Rectangle frameBox = layout->part("background")->bounds();
        const platform::Rectangle text = window->contents()->bounds();
        EXPECT_GE(text.x, frameBox.x);
        // CONTENTS_X is the left margin of the text, and the same distance is kept free on the
        // right. The half unit, here and at the top, allows for rounding in the measured text.
        EXPECT_LE(text.right(), frameBox.right() - PopupWindow::CONTENTS_X + 0.5) << "as far from the right edge as from the left";
        EXPECT_GE(text.y, window->contentsBox().y - 0.5);
        // A dialog has some of these buttons and not others, so those that the layout lacks are
        // skipped.
        for (const char* button : {"buttonOK", "buttonYES", "buttonNO"})
            if (auto b = layout->getChildByName(button)) {
                EXPECT_LE(text.bottom(), b->y()) << "above " << button;
            }
        if (c.shrunk) {
            // Scaling a finished block down would narrow it along with its height: at half size it
            // would fill half the width. Text that still fills 80 percent of the box must have
            // been wrapped anew for its smaller type.
            EXPECT_GE(text.width, 0.8 * window->contentsBox().width) << "set again across the frame, not a shrunk stamp";
        } else {
            EXPECT_DOUBLE_EQ(window->contents()->scaleX(), 1);
        }
        auto children = layer->children();
        for (auto& child : children) child->removeFromParent(true);
        seconds(0.3);
    }
}

// The program's own message box (before any layout is downloaded) grows with its message; one
// too long for the view is shrunk so that all of it, its OK button included, stays on the screen.
TEST_F(SceneKitTest, TheProgramsOwnMessageBoxKeepsALongMessageOnTheScreen) {
    std::string sentence = "通信に失敗しました。電波の良いところでもう一度お試しください。";
    std::string many;
    // Thirty sentences make a box taller than the view at full size, which forces the shrinking.
    for (int i = 0; i < 30; ++i) many += sentence;
    struct Case {
        const char* name;
        std::string text;
        bool shrunk;
    };
    for (const Case& c : {Case{"messagebox-short.png", sentence, false}, Case{"messagebox-very-long.png", many, true}}) {
        SCOPED_TRACE(c.name);
        auto popup = std::make_shared<ConfirmPopup>(c.text, true, false);
        MasterViewport::windowLayer->addChild(popup);
        snapshot.take(*frame->graphics.fgRoot, c.name);
        const AppInfo::View view = AppInfo::view();
        // Measured in the window layer's coordinates so that it can be compared with the view.
        const platform::Rectangle ok = popup->okButton()->getBounds(MasterViewport::windowLayer.get());
        EXPECT_GE(ok.y, view.y);
        EXPECT_LE(ok.bottom(), view.y + view.height) << "the OK button is on the screen";
        // The button is scaled along with its box, so a width below the nominal one shows that the
        // box was shrunk. The short message must leave it at full size.
        EXPECT_EQ(ok.width < platform::NativeDialog::BUTTON_WIDTH - 0.5, c.shrunk);
        popup->removeFromParent(true);
    }
}

}  // namespace
