/*
 * Takes the web view dialog through loading, success, failure, time-out and closing without a real
 * browser. The fixture's factory hands the dialog a scripted view, whose answers the tests give by
 * hand while they move a manual clock through the drop-in, the time-out and the blinking. What a
 * view was asked to do is read from the view while the dialog holds it, and from a shared log once
 * it has been destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Terminal.h"
#include "locales/Locales.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/native/ScriptedWebView.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "platform/ui/DeviceCapabilities.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"
#include "ui/window/WebViewDialog.h"
#include "ui/window/WindowEvent.h"

using namespace rabbit;

namespace {

constexpr const char* PAGE = "https://www.example.test/news";

// A scripted web view whose calls outlive it: the dialog destroys the view it releases.
struct LoggedWebView : platform::ScriptedWebView {
    explicit LoggedWebView(std::shared_ptr<std::vector<std::string>> log) : log(std::move(log)) {}
    ~LoggedWebView() override {
        // The calls are copied only now, so the log holds nothing of a view that is still alive,
        // and "gone" closes the entries of each one.
        log->insert(log->end(), calls.begin(), calls.end());
        log->push_back("gone");
    }
    std::shared_ptr<std::vector<std::string>> log;
};

struct WebViewDialogTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock tweens{loop};
    testsupport::Snapshot snapshot;  // before the pictures
    testsupport::SampleSystemGroup group;
    testsupport::TouchStage stage;
    // Shared with the views because one may outlive this member: the stage is declared earlier, so
    // it is destroyed later, along with a dialog still standing on it.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    LoggedWebView* view = nullptr;  // the dialog's, while it holds it
    std::vector<std::string> results;

    WebViewDialogTest() {
        platform::WebView::setFactory([this] {
            auto v = std::make_unique<LoggedWebView>(log);
            // Noted before ownership passes to the dialog; it is not cleared when the dialog
            // releases the view, so a test must know which of the two states it is in.
            view = v.get();
            return v;
        });
        Terminal::width = 714;
        // At scale 1 a layout unit is one pixel. The address test sets its own scale and width.
        Terminal::contentScaleFactor = 1;
        platform::DeviceCapabilities::setDpi(240);
    }
    ~WebViewDialogTest() override {
        // The factory is global and captures this fixture, so it has to go before the fixture
        // does.
        platform::WebView::setFactory(nullptr);
        platform::DeviceCapabilities::setDpi(0);
    }
    void seconds(double s) { loop.advance(s * 1000); }
    std::shared_ptr<WebViewDialog> dialog(bool backable, bool hide = false) {
        auto d = std::make_shared<WebViewDialog>(PAGE, "おしらせ", backable, hide);
        d->addEventListener(WindowEvent::TOUCH, [this](platform::Event& e) {
            // A touch that carries no string is recorded as "?", which fails the comparison
            // instead of dereferencing null.
            results.push_back(e.dataAs<std::string>() ? *e.dataAs<std::string>() : "?");
        });
        stage.root->addChild(d);
        return d;
    }
    // Shown and dropped in: the page is loading.
    std::shared_ptr<WebViewDialog> loading(bool backable = true) {
        auto d = dialog(backable);
        d->show();
        // Long enough for the drop-in, which is still running at 0.5 s and over by 0.7 s. Tests
        // that count from construction must include this time.
        seconds(0.7);
        return d;
    }
    std::vector<std::string> calls() const { return view ? view->calls : *log; }
};

TEST_F(WebViewDialogTest, ABackableDialogOffersOnlyCloseAndOneThatIsNotOnlyOK) {
    struct Case {
        bool backable;
        const char* shown;
        const char* hidden;
        const char* result;
        const char* sound;
    };
    for (const Case& c : {Case{true, "buttonClose", "buttonOK", ButtonType::CLOSE, "SE_SYS_CANCEL"},
                          Case{false, "buttonOK", "buttonClose", ButtonType::OK, "SE_SYS_TOUCH_1"}}) {
        SCOPED_TRACE(c.shown);
        // Both lists gather over the whole test, so each case starts them afresh.
        results.clear();
        stage.sounds.clear();
        auto d = loading(c.backable);
        EXPECT_TRUE(d->getLayout()->part(c.shown)->visible());
        EXPECT_FALSE(d->getLayout()->part(c.hidden)->visible());
        stage.tapOn(*d->getLayout()->button(c.shown));
        EXPECT_EQ(results, std::vector<std::string>{c.result});
        EXPECT_EQ(stage.sounds, std::vector<std::string>{c.sound});
        d->unload();
        d->close();
        // Gives the close time to finish before the next case puts its dialog on the same stage.
        seconds(0.3);
    }
}

TEST_F(WebViewDialogTest, TheAddressCarriesTheViewportTheScreenAndThePlatformAndHideOnlyWhenAsked) {
    struct Case {
        double scale;
        std::uint32_t width;
        bool hide;
        const char* query;
    };
    // The viewport is the contents' 600 layout units in pixels, so 600 × 1.5 = 900 at scale 1.5,
    // while tw is the terminal's width as it stands: 1071, which is 714 × 1.5.
    const Case cases[] = {
        {1, 714, false, "?viewport_width=600&tw=714&dpi=240&platform=2"},
        {1, 714, true, "?viewport_width=600&tw=714&dpi=240&platform=2&hide=1"},
        {1.5, 1071, false, "?viewport_width=900&tw=1071&dpi=240&platform=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Terminal::contentScaleFactor = c.scale;
        Terminal::width = c.width;
        auto d = dialog(true, c.hide);
        d->show();
        seconds(0.7);
        // Each case's dialog gets a new view, so the count starts from nothing every time.
        ASSERT_EQ(view->loads.size(), 1u);
        EXPECT_EQ(view->loads[0], std::string(PAGE) + c.query);
        // The contents area (40, 150, 600 × 760 in the layout) where the layout stands, in pixels.
        const auto& layout = *d->getLayout();
        const platform::Rectangle vp = view->viewPort();
        EXPECT_DOUBLE_EQ(vp.x, c.scale * (40 + layout.x()));
        EXPECT_DOUBLE_EQ(vp.y, c.scale * (150 + layout.y()));
        EXPECT_DOUBLE_EQ(vp.width, 600 * c.scale);
        EXPECT_DOUBLE_EQ(vp.height, 760 * c.scale);
        // A second load sizes the view alike: the guide keeps its design rectangle.
        d->loadURL();
        EXPECT_DOUBLE_EQ(view->viewPort().width, 600 * c.scale);
        EXPECT_EQ(view->loads.back(), view->loads.front());
        d->unload();
        d->close();
        seconds(0.3);
    }
}

TEST_F(WebViewDialogTest, ThePageLoadsOnlyAfterTheDropInAndShowsOnlyWhenComplete) {
    auto d = dialog(true);
    d->show();
    seconds(0.5);
    // The view already exists during the drop-in; it just has not been given an address.
    EXPECT_TRUE(view->loads.empty()) << "still dropping in";
    seconds(0.2);
    ASSERT_EQ(view->loads.size(), 1u);
    EXPECT_FALSE(view->shown()) << "loading off stage";
    EXPECT_TRUE(d->loadingText()->visible());
    view->answerLoaded();
    EXPECT_TRUE(view->shown());
    EXPECT_FALSE(d->loadingText()->visible());
    EXPECT_FALSE(d->infoText()->visible());
    // The answer has to cancel the time-out as well, or the failure text would later replace a
    // good page.
    EXPECT_FALSE(d->timeoutPending());
}

TEST_F(WebViewDialogTest, FortyFiveSecondsFromConstructionDecideBetweenThePageAndTheFailure) {
    struct Case {
        double answerAt;  // seconds after construction; past the time-out: never
        bool shown;
    };
    // 44.99 lies 10 ms before the limit and must still count as loaded. In the case of 50 no
    // answer is given at all.
    for (const Case& c : {Case{44, true}, Case{44.99, true}, Case{50, false}}) {
        SCOPED_TRACE(c.answerAt);
        log->clear();
        auto d = loading();
        // loading() has already used 0.7 s since construction, so only the rest is waited: 44 -
        // 0.7 = 43.3 s.
        seconds(c.answerAt - 0.7);
        if (c.answerAt < 45) {
            view->answerLoaded();
            // Moves past the 45 s mark, to 54 s or more, where a time-out left running would have
            // struck.
            seconds(10);
            EXPECT_TRUE(view->shown());
            EXPECT_EQ(d->infoText()->text(), "");
            EXPECT_FALSE(d->infoText()->visible());
        } else {
            EXPECT_EQ(d->webView(), nullptr) << "released at the time-out";
            // A page that is still loading is stopped before it is disposed of, and there is no
            // "hide" because it was never shown.
            EXPECT_EQ(*log, (std::vector<std::string>{"load", "stop", "dispose", "gone"}));
            EXPECT_EQ(d->infoText()->text(), Locales::text("web_view_connect_failure"));
            EXPECT_TRUE(d->infoText()->visible());
            EXPECT_FALSE(d->loadingText()->visible());
        }
        EXPECT_FALSE(d->timeoutPending());
        d->unload();
        d->close();
        seconds(0.3);
    }
}

TEST_F(WebViewDialogTest, ALoadErrorShowsTheFailureTextAndTheButtonsStillWork) {
    auto d = loading(false);
    view->answerError("no route");
    // The dialog has let go of the view by the time the answer returns, so the raw pointer must
    // not be used from here on.
    EXPECT_EQ(d->webView(), nullptr);
    EXPECT_EQ(d->infoText()->text(), Locales::text("web_view_connect_failure"));
    EXPECT_FALSE(d->timeoutPending());
    // Goes beyond the 45 s limit, which must not act on a load that has already failed.
    seconds(60);
    EXPECT_EQ(d->infoText()->text(), Locales::text("web_view_connect_failure")) << "stays until the window closes";
    stage.tapOn(*d->getLayout()->button("buttonOK"));
    EXPECT_EQ(results, std::vector<std::string>{ButtonType::OK});
}

TEST_F(WebViewDialogTest, ClosingBeforeThePageHasLoadedReleasesItAndItIsNeverShown) {
    struct Case {
        const char* when;
        double closeAt;  // seconds after show
    };
    for (const Case& c : {Case{"during the drop-in", 0.3}, Case{"while loading", 2}}) {
        SCOPED_TRACE(c.when);
        log->clear();
        auto d = dialog(true);
        d->show();
        seconds(c.closeAt);
        d->close();
        d->unload();
        // Outlasts the closing and the 45 s time-out, so that a late load or show would turn up in
        // the log.
        seconds(60);
        EXPECT_EQ(d->webView(), nullptr);
        EXPECT_EQ(std::count(log->begin(), log->end(), "show"), 0) << "the page never went on the stage";
        EXPECT_EQ(std::count(log->begin(), log->end(), "dispose"), 1);
        // Closed at 0.3 s, the dialog had not yet landed and asked for nothing; at 2 s the page
        // had already been requested once.
        EXPECT_EQ(std::count(log->begin(), log->end(), "load"), c.closeAt < 0.6 ? 0 : 1);
        EXPECT_TRUE(d->isDisposed());
    }
}

TEST_F(WebViewDialogTest, UnloadTwiceDoesNothingTheSecondTimeAndADisposedDialogReleasesItsView) {
    auto d = loading();
    view->answerLoaded();
    d->unload();
    // A copy, because the log itself would change along with a second release.
    const auto once = *log;
    // A loaded page is hidden before it is disposed of, and there is no "stop" because nothing is
    // loading any more.
    EXPECT_EQ(once, (std::vector<std::string>{"load", "show", "hide", "dispose", "gone"}));
    d->unload();
    EXPECT_EQ(*log, once);
    EXPECT_FALSE(d->loadingText()->visible());
    EXPECT_FALSE(d->infoText()->visible());

    log->clear();
    auto other = loading();
    // Without an unload first: dispose alone must also release the view.
    other->dispose();
    EXPECT_EQ(other->webView(), nullptr);
    EXPECT_EQ(log->back(), "gone");
    seconds(60);  // its time-out was cancelled with it: nothing runs on a disposed dialog
    EXPECT_EQ(other->infoText()->text(), "");
}

TEST_F(WebViewDialogTest, TheLoadingTextBlinksAfterAPause) {
    // Not shown, since the blinking runs from construction, and loading() would use up the first
    // 0.7 s.
    auto d = dialog(true);
    const auto& text = *d->loadingText();
    EXPECT_EQ(text.text(), Locales::text("web_view_loading"));
    struct Case {
        double at;  // seconds since construction
        double alpha;
    };
    // 0.8 s dark, 1 s up, 0.2 s lit, 1 s down, 0.3 s dark; then again.
    const Case cases[] = {{0.4, 0}, {1.3, 0.5}, {1.9, 1}, {2.5, 0.5}, {3.2, 0}, {3.8, 0.5}, {4.4, 1}};
    double now = 0;
    // The long pause comes only once. The first rise runs from 0.8 to 1.8 s, so 1.3 is its middle;
    // the fall from 2.0 to 3.0 has its middle at 2.5. After 0.3 s of dark the next rise starts at
    // 3.3, which puts 3.8 half way up and 4.4 in the lit stretch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        seconds(c.at - now);
        now = c.at;
        EXPECT_NEAR(text.alpha(), c.alpha, 0.03);
    }
}

// The dialog while loading and after a failure, over a green picture.
TEST_F(WebViewDialogTest, TheDialogDraws) {
    // Its blue of 0x88 lies below the 0xC0 tested further down, so a missing contents backdrop
    // would be noticed.
    stage.root->addChild(std::make_shared<platform::Quad>(714, 1280, 0x88CC88));
    auto d = loading();
    // 0.7 + 1.1 = 1.8 s after construction, where the first rise ends.
    seconds(1.1);  // the loading text at its brightest
    auto picture = snapshot.take(*stage.root, "web-view-dialog-loading.png");
    const auto& layout = *d->getLayout();
    auto text = d->loadingText()->getBounds(stage.root.get());
    // The contents begin at 40 in the layout and are 600 wide, so their middle is at 40 + 300.
    EXPECT_NEAR(text.x + text.width / 2, layout.x() + 40 + 300, 2) << "centred over the contents";
    // The contents backdrop is light where the page will be.
    EXPECT_GT(snapshot.at(picture, layout.x() + 100, layout.y() + 800) & 0xFF, 0xC0u);
    view->answerError();
    snapshot.take(*stage.root, "web-view-dialog-failed.png");
    EXPECT_TRUE(d->infoText()->visible());
}

}  // namespace
