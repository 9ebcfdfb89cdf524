/*
 * Checks the two views behind the WebView interface: a scripted one, which a test answers by hand,
 * and the desktop's, which opens the page in the browser and reports the load through the event
 * loop. A small listener writes down the COMPLETE and FAILED events as text, so their number and
 * order can be compared. The last test covers the factory that decides which kind WebView::create
 * makes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/native/BrowserWebView.h"
#include "platform/native/RecordingBrowser.h"
#include "platform/native/ScriptedWebView.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"

using namespace platform;

namespace {

struct Heard {
    std::vector<std::string> events;
    // The listeners keep this object's address, so it must stay in place for as long as the view
    // can raise events.
    void listen(WebView& v) {
        v.addEventListener(WebView::COMPLETE, [this](Event&) { events.push_back("complete"); });
        v.addEventListener(WebView::FAILED, [this](Event& e) {
            // The reason is optional; a failure without one is written as "error:?".
            auto* why = e.dataAs<std::string>();
            events.push_back("error:" + (why ? *why : std::string("?")));
        });
    }
};

TEST(ScriptedWebView, AnswersOnlyWhatTheTestSaysAndNothingAfterStopOrDispose) {
    EventLoop loop(EventLoop::ClockMode::Manual);
    ScriptedWebView view;
    Heard heard;
    heard.listen(view);
    view.setViewPort(Rectangle(10, 20, 300, 400));
    EXPECT_EQ(view.viewPort(), Rectangle(10, 20, 300, 400));

    view.loadURL("https://example.com/web/?viewport_width=300");
    loop.advance(60000);
    EXPECT_TRUE(heard.events.empty()) << "a load nobody answers never ends: the owner's time-out decides";
    view.answerLoaded();
    // The first answer has used up the load, so this one finds nothing to answer.
    view.answerLoaded();
    EXPECT_EQ(heard.events, std::vector<std::string>{"complete"}) << "one answer per load";

    view.loadURL("https://example.com/b");
    view.answerError("offline");
    view.loadURL("https://example.com/c");
    // Stopping gives up the pending load, so the answer that follows raises no event.
    view.stop();
    view.answerLoaded();
    view.loadURL("https://example.com/d");
    view.show();
    // Disposed with a load still open. From here on answers, loads and show are ignored, which is
    // why address "e" is missing from the list of loads below.
    view.dispose();
    view.answerLoaded();
    view.loadURL("https://example.com/e");
    view.show();
    EXPECT_EQ(heard.events, (std::vector<std::string>{"complete", "error:offline"}));
    EXPECT_EQ(view.loads, (std::vector<std::string>{"https://example.com/web/?viewport_width=300", "https://example.com/b",
                                                    "https://example.com/c", "https://example.com/d"}));
    // dispose itself adds "stop" and "hide" before "dispose", so only the first "stop" comes from
    // the test's own call. Nothing is noted after it.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"load", "load", "load", "stop", "load", "show", "stop", "hide", "dispose"}));
    EXPECT_FALSE(view.shown());
    EXPECT_TRUE(view.disposed());
}

struct BrowserWebViewTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    RecordingBrowser* browser = nullptr;
    std::unique_ptr<Browser> previous;
    // Set while the members are built, so the log is already silent when the constructor's body
    // runs.
    Log::Sink previousSink = Log::setSink([](Log::Level, const std::string&) {});
    BrowserWebViewTest() {
        auto b = std::make_unique<RecordingBrowser>();
        browser = b.get();
        previous = Browser::install(std::move(b));
    }
    ~BrowserWebViewTest() override {
        Browser::install(std::move(previous));
        Log::setSink(previousSink);
    }
};

TEST_F(BrowserWebViewTest, TheDesktopOpensThePageInTheBrowserAndReportsItLoadedOnALaterTurn) {
    auto view = WebView::create();
    ASSERT_NE(dynamic_cast<BrowserWebView*>(view.get()), nullptr) << "the desktop's view by default";
    Heard heard;
    heard.listen(*view);
    view->loadURL("https://example.com/api/document/credit?viewport_width=600&tw=720&dpi=160&platform=2");
    // The page is opened during the call itself; only the report of it waits for the loop.
    EXPECT_EQ(browser->opened.size(), 1u);
    EXPECT_TRUE(heard.events.empty()) << "never from inside the call";
    loop.drain();
    EXPECT_EQ(heard.events, std::vector<std::string>{"complete"});

    // A browser that fails to open the page leads to FAILED, again only once the loop runs.
    browser->succeed = false;
    view->loadURL("https://example.com/x");
    loop.drain();
    EXPECT_EQ(heard.events.size(), 2u);
    // rfind from position 0 tests for a prefix, so the wording of the reason is left open.
    EXPECT_EQ(heard.events[1].rfind("error:", 0), 0u);

    browser->succeed = true;
    view->loadURL("https://example.com/y");
    // Destroys the view while its answer is still queued in the loop.
    view.reset();
    loop.drain();  // the answer of a view that has gone is not delivered
    EXPECT_EQ(heard.events.size(), 2u);
}

TEST_F(BrowserWebViewTest, AnInstalledFactoryMakesTheViews) {
    WebView::setFactory([] { return std::make_unique<ScriptedWebView>(); });
    EXPECT_NE(dynamic_cast<ScriptedWebView*>(WebView::create().get()), nullptr);
    // The factory is shared by the whole program, so it is reset here; otherwise later tests would
    // get scripted views as well.
    WebView::setFactory(nullptr);
    EXPECT_NE(dynamic_cast<BrowserWebView*>(WebView::create().get()), nullptr);
}

}  // namespace
