/*
 * Drives GoogleRequest's sign-in from the call to the settled promise, with a fake account server,
 * a scripted browser and a hand-driven event loop in place of the real ones. A test first scripts
 * the browser's answer, then calls authenticate() and runs the loop; the browser is handed the
 * authorisation address on a later turn, and its script opens a link that comes back through the
 * loop and settles the promise. The settings are global state, so the fixture fills them before a
 * test and resets them after it. The last test needs none of this and checks BrowserReturn's link
 * comparison from a table.
 */
#include "google/GoogleRequest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/BrowserReturn.h"
#include "core/InvokeObserver.h"
#include "platform/files/Settings.h"
#include "platform/runtime/EventLoop.h"
#include "support/LogRecorder.h"
#include "support/signin/FakeGoogleAccounts.h"
#include "support/signin/LinkSchemeRoute.h"
#include "support/signin/ScriptedBrowser.h"

namespace rabbit {
namespace {

using platform::Settings;
using testsupport::ScriptedBrowser;

// Digits, a dash, 32 lower-case letters or digits, then the provider's suffix. The availability
// test refuses ids that break one of these parts.
constexpr const char* CLIENT_ID = "1234567890-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com";

// The search goes on behind the inserted text, so a replacement that itself contains `what` is not
// replaced again. `what` must not be empty: an empty text is found at each position and the loop
// would not end.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The state a sign-in sent: the last member of its authorisation address.
std::string stateOf(const std::string& url) {
    // Takes everything after the last "&state=", so "…&access_type=offline&state=0f1e" gives
    // "0f1e". An address without the member gives an empty text.
    const std::string key = "&state=";
    const std::size_t at = url.rfind(key);
    return at == std::string::npos ? "" : url.substr(at + key.size());
}

class GoogleRequestTest : public testing::Test {
protected:
    void SetUp() override {
        Settings::set(GoogleRequest::CLIENT_ID_SETTING, CLIENT_ID);
        Settings::set(GoogleRequest::ACCOUNTS_ORIGIN_SETTING, accounts.origin());
        // The provider's return page is the game server's.
        Settings::set("GAME_SERVER_ORIGIN", accounts.origin());
        InvokeObserver::init();
        // Counted before a sign-in starts, as the base that expectNoListenersLeft() compares with;
        // touch listeners that were there already are not held against the sign-in.
        touchListeners = loop.listenerCount(platform::RuntimeEvents::TOUCH);
    }
    void TearDown() override { Settings::reset(); }

    // ASSERT_TRUE leaves this helper alone, not the test that called it. The tests therefore
    // assert isFulfilled() or isRejected() themselves before they read the value or the error.
    template <class T> void settle(const platform::Promise<T>& p) {
        ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); })) << "the sign-in did not settle";
    }
    void allowInBrowser() {
        browser->setScript([this](const std::string& url) { link.open(ScriptedBrowser::follow(url)); });
    }
    // The browser comes back with `address`, in which "{S}" stands for the state it was sent.
    void returnWith(const std::string& address) {
        // `address` is captured by value because the script runs on a later turn, when the
        // argument of returnWith() is gone. The state is known only then, which is why links carry
        // "{S}" until the browser is opened.
        browser->setScript([this, address](const std::string& url) { link.open(replaced(address, "{S}", stateOf(url))); });
    }
    void expectNoListenersLeft() {
        EXPECT_EQ(InvokeObserver::instance()->listenerCount(InvokeObserver::INVOKE), 0u);
        EXPECT_EQ(loop.listenerCount(platform::RuntimeEvents::TOUCH), touchListeners);
    }

    // Declared first because the link route is built on it; members are destroyed in reverse
    // order, so the loop outlives the route.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::FakeGoogleAccounts accounts{CLIENT_ID};
    testsupport::LinkSchemeRoute link{loop};
    ScriptedBrowser::Installed browser;
    // Recording from Debug level up lets the check for the state and the code cover the debug
    // traces too.
    testsupport::LogRecorder log{platform::Log::Level::Debug};
    std::size_t touchListeners = 0;
};

// The colons and slashes of redirect_uri and scope are expected unescaped, so percent-encoding
// them would fail here. The origin ends with a slash, since the paths are appended to it directly.
TEST_F(GoogleRequestTest, TheAuthorisationAddressWritesItsMembersAsTheyStand) {
    EXPECT_EQ(GoogleRequest::AUTHORIZE("0f1e"),
              accounts.origin() + "o/oauth2/auth?client_id=" + CLIENT_ID + "&redirect_uri=" + accounts.origin() +
                  "snsredirect/google.oauth2callback.php&scope=https://www.googleapis.com/auth/games"
                  "&response_type=code&approval_prompt=force&access_type=offline&state=0f1e");
}

TEST_F(GoogleRequestTest, TheRoadThroughTheProviderAndTheGameServersPageGivesTheCodeUndecoded) {
    allowInBrowser();
    accounts.setCode("4/0Ab%2Fcd%3D");
    // Both rounds must give the same code. The browser's list of opened addresses is not cleared
    // between them, so right after the second call it still holds the one address of the first
    // round.
    for (bool codeFirst : {false, true}) {
        accounts.setCodeFirst(codeFirst);
        auto p = GoogleRequest::authenticate();
        // Opened on a later turn, not by the call itself.
        EXPECT_EQ(browser->opened().size(), codeFirst ? 1u : 0u);
        settle(p);
        ASSERT_TRUE(p.isFulfilled()) << p.error().message();
        EXPECT_EQ(p.value(), "4/0Ab%2Fcd%3D");
        expectNoListenersLeft();
    }
    EXPECT_TRUE(accounts.problems().empty()) << accounts.problems().front();

    // Each sign-in draws a state of its own; the traces carry neither it nor the code.
    const auto opened = browser->opened();
    ASSERT_EQ(opened.size(), 2u);
    const std::string first = stateOf(opened[0]), second = stateOf(opened[1]);
    // Two hexadecimal digits for each random byte.
    EXPECT_EQ(first.size(), 2 * GoogleRequest::STATE_BYTES);
    for (char c : first) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(opened[0], GoogleRequest::AUTHORIZE(first));
    EXPECT_TRUE(log.contains("[GoogleRequest] the browser returned"));
    // "4/0Ab" is the part of the code before its first escape, so the search would find the code
    // in a trace whether it was written decoded or not.
    for (const auto& line : log.texts())
        for (const std::string& secret : {first, second, std::string("4/0Ab")}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(GoogleRequestTest, OnlyAReturnWithThisSignInsStateAndACodeIsTaken) {
    struct Case {
        const char* link;  // "{S}" stands for the state sent
        const char* code;  // null: refused with 4106
    };
    // Members may come in either order, the first of two codes counts, and a fragment is cut off.
    // The state must match as a whole: "{S}x" is refused although it begins with the right one. A
    // code without a value, or with a second "=", is refused as well.
    const Case cases[] = {
        {"zembrola://google_oauth?state={S}&code=abc", "abc"},
        {"zembrola://google_oauth?code=abc&state={S}", "abc"},
        {"zembrola://google_oauth?state={S}&code=abc&code=second#top", "abc"},
        {"zembrola://google_oauth?state={S}&code=a%20b", "a%20b"},
        {"zembrola://google_oauth", nullptr},
        {"zembrola://google_oauth?state={S}&error=access_denied", nullptr},
        {"zembrola://google_oauth?state={S}&code", nullptr},
        {"zembrola://google_oauth?state={S}&code=a=b", nullptr},
        {"zembrola://verify?oauth_token=t&oauth_verifier=v", nullptr},
        // Another program's link: no state, or another one.
        {"zembrola://google_oauth?code=abc", nullptr},
        {"zembrola://google_oauth?state=0123456789abcdef0123456789abcdef&code=abc", nullptr},
        {"zembrola://google_oauth?state={S}x&code=abc", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        returnWith(c.link);
        auto p = GoogleRequest::authenticate();
        settle(p);
        if (c.code) {
            ASSERT_TRUE(p.isFulfilled()) << p.error().message();
            EXPECT_EQ(p.value(), c.code);
        } else {
            // A denial by the provider and a foreign link end in the same code and message, so a
            // caller cannot tell them apart.
            ASSERT_TRUE(p.isRejected());
            EXPECT_EQ(p.error().code(), GoogleRequest::OAUTH_ERROR);
            EXPECT_EQ(p.error().message(), "Google OAuth Error");
        }
        expectNoListenersLeft();
    }
}

// No script is set, so the browser opens and nothing answers. An invoke without a link and a
// moving finger leave the sign-in pending; the beginning of a touch cancels it. The link sent
// afterwards carries the right state and a code, yet must not change the outcome.
TEST_F(GoogleRequestTest, ATapWhileTheBrowserIsOpenCancelsWith4107) {
    auto p = GoogleRequest::authenticate();
    ASSERT_TRUE(loop.runUntil([&] { return !browser->opened().empty(); }));
    loop.notifyInvoke("standard", {});
    loop.notifyTouch({1, platform::RuntimeEvents::TouchPhase::Moved, 10, 10});
    loop.drain();
    EXPECT_TRUE(p.isPending());
    loop.notifyTouch({1, platform::RuntimeEvents::TouchPhase::Began, 10, 10});
    const std::string state = stateOf(browser->opened()[0]);
    loop.notifyInvoke("openUrl", {"zembrola://google_oauth?state=" + state + "&code=late"});
    settle(p);
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().code(), GoogleRequest::OAUTH_CANCELLED);
    EXPECT_EQ(p.error().message(), "Google OAuth Cancelled");
    expectNoListenersLeft();
}

TEST_F(GoogleRequestTest, AnOwnerGoneBeforeTheLaterTurnOpensNoBrowser) {
    platform::Lifetime owner;
    auto p = GoogleRequest::authenticate(owner.token());
    // Ended before the loop has run a turn, so the sign-in is still waiting to open the browser.
    // The rejection is the token's cancellation, not the 4107 of a tap.
    owner.end();
    settle(p);
    ASSERT_TRUE(p.isRejected());
    EXPECT_TRUE(platform::CancelToken::isCancellation(p.error()));
    // Runs what is still queued, so that a browser opened late would show in the next check.
    loop.drain();
    EXPECT_TRUE(browser->opened().empty());
    expectNoListenersLeft();
}

TEST_F(GoogleRequestTest, WithoutAClientIdOfTheProvidersFormTheSignInIsNotAvailable) {
    // The last id contains "&redirect_uri=". The authorisation address writes its members
    // unescaped, so such an id would add a member of its own.
    const char* ids[] = {
        nullptr,
        "",
        "1234567890-abcdefghijklmnopqrstuvwxyz01234.apps.googleusercontent.com",  // 31 after the dash
        "1234567890-ABCDEFGHIJKLMNOPQRSTUVWXYZ012345.apps.googleusercontent.com",
        "-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com",
        "1234567890-abcdefghijklmnopqrstuvwxyz012345.apps.example.com",
        "1234567890-abcdefghijklmnopqrstuvwxyz012345&redirect_uri=https://evil.example/.apps.googleusercontent.com",
    };
    for (const char* id : ids) {
        SCOPED_TRACE(id ? id : "(not set)");
        // The reset also drops the two origins, so they are put back and the client id is the one
        // setting that differs between the rounds.
        Settings::reset();
        Settings::set(GoogleRequest::ACCOUNTS_ORIGIN_SETTING, accounts.origin());
        Settings::set("GAME_SERVER_ORIGIN", accounts.origin());
        if (id) Settings::set(GoogleRequest::CLIENT_ID_SETTING, id);
        EXPECT_FALSE(GoogleRequest::available());
        auto p = GoogleRequest::authenticate();
        settle(p);
        ASSERT_TRUE(p.isRejected());
        EXPECT_EQ(p.error().code(), GoogleRequest::NOT_AVAILABLE);
    }
    // With a good client id the origin alone decides: this one makes the sign-in unavailable, and
    // the fake server's makes it available again.
    Settings::set(GoogleRequest::CLIENT_ID_SETTING, CLIENT_ID);
    Settings::set(GoogleRequest::ACCOUNTS_ORIGIN_SETTING, "http://127.0.0.1/");
    EXPECT_FALSE(GoogleRequest::available());
    Settings::set(GoogleRequest::ACCOUNTS_ORIGIN_SETTING, accounts.origin());
    EXPECT_TRUE(GoogleRequest::available());
    loop.drain();
    EXPECT_TRUE(browser->opened().empty());
}

TEST(BrowserReturnTest, AReturnIsTheCallbackFollowedByNothingAQueryOrAFragment) {
    struct Case {
        const char* link;
        bool isReturn;
    };
    // The scheme is compared without regard to case, the rest exactly. After the callback the link
    // must end or go on with "?" or "#", so "verifyx" and "verify/other" are not returns.
    const Case cases[] = {
        {"zembrola://verify", true},
        {"zembrola://verify?oauth_verifier=x", true},
        {"ZemBrola://verify#x", true},
        {"zembrola://VERIFY?x", false},
        {"zembrola://verify/other?x", false},
        {"zembrola://verifyx", false},
        {"zembrola://verif", false},
        {"https://zembrola://verify", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(BrowserReturn::isReturnTo(c.link, "zembrola://verify"), c.isReturn) << c.link;
}

}  // namespace
}  // namespace rabbit
