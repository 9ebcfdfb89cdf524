/*
 * Runs the sign-in from the request token to the list of mutual ids against a fake HTTPS network
 * and a scripted browser, all driven by one event loop. The fixture points the settings at the
 * fake. The sign-in then opens the browser, whose script sends a link back into the app, and that
 * link or a tap ends the wait. After the link come the access token, the profile, and the pages of
 * followed and follower ids. Each test changes one step and checks the result, the requests that
 * reached the server and that no listener is left behind. The last tests call the value helpers
 * directly, without the fixture.
 */
#include "twitter/TwitterRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/InvokeObserver.h"
#include "net/RunHttpClients.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "support/LogRecorder.h"
#include "support/https/HttpsTestServer.h"
#include "support/signin/FakeTwitterServer.h"
#include "support/signin/LinkSchemeRoute.h"
#include "support/signin/ScriptedBrowser.h"

namespace rabbit {
namespace {

using platform::Settings;
using testsupport::FakeTwitterServer;
using testsupport::ScriptedBrowser;

// The fake server is built with the same pair that the settings carry. SetUp checks both lengths
// at compile time, so a change here that breaks the expected length does not build.
constexpr const char* KEY = "a1E5u6N2y6S2i3K3w3U5x9Z8m";
constexpr const char* SECRET = "Zy5Po1Re0Fg2Hh1Zh4Vg3Xj3Wp6Rs8KqEtFxLm4Zx8Qf5Qz0Ia";

// Replaces every occurrence. The search goes on behind the inserted text, so a replacement that
// itself contains the searched text does not loop. The searched text must not be empty, as that
// would be found again at every step.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Settings, the shared HTTP clients and the InvokeObserver are global, so each test sets them up
// anew.
class TwitterRequestTest : public testing::Test {
protected:
    void SetUp() override {
        static_assert(std::char_traits<char>::length(KEY) == TwitterRequest::CONSUMER_KEY_LENGTH);
        static_assert(std::char_traits<char>::length(SECRET) == TwitterRequest::CONSUMER_SECRET_LENGTH);
        Settings::set(TwitterRequest::CONSUMER_KEY_SETTING, KEY);
        Settings::set(TwitterRequest::CONSUMER_SECRET_SETTING, SECRET);
        Settings::set(TwitterRequest::API_ORIGIN_SETTING, server.origin());
        // The sign-in takes its client from this shared place. This one accepts the test server's
        // certificate, without which no request would get through to the fake.
        RunHttpClients::current().setAssetClient(client);
        InvokeObserver::init();
        // Taken before any sign-in starts. Touch listeners that belong to the setup are thus not
        // mistaken for one the browser wait forgot.
        touchListeners = loop.listenerCount(platform::RuntimeEvents::TOUCH);
    }
    void TearDown() override { Settings::reset(); }

    // Waits for either outcome, since many tests expect a rejection. Whether the promise was
    // fulfilled is left to the test.
    template <class T> void settle(const platform::Promise<T>& p) {
        ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); })) << "the sign-in did not settle";
    }
    // Runs the loop until the browser has been asked for an address.
    void waitForBrowser() {
        ASSERT_TRUE(loop.runUntil([&] { return !browser->opened().empty(); })) << "the browser was never opened";
    }
    // The browser follows the authorisation page to its return and opens it in the app's scheme.
    void allowInBrowser() {
        // The script runs later, when the sign-in opens the browser, so it must be set before the
        // loop reaches that point. Following the page sends a real request to the fake, which is
        // why oauth/authorize appears among its paths.
        browser->setScript([this](const std::string& url) { link.open(ScriptedBrowser::follow(url)); });
    }
    void returnWith(const std::string& address) {
        // The address is copied into the script because the caller may pass a temporary. The page
        // address is ignored, so the server sees no authorize request.
        browser->setScript([this, address](const std::string&) { link.open(address); });
    }
    // Whether the browser wait holds no listener any more.
    void expectNoListenersLeft() {
        EXPECT_EQ(InvokeObserver::instance()->listenerCount(InvokeObserver::INVOKE), 0u);
        // Compared with the count from SetUp, not with zero.
        EXPECT_EQ(loop.listenerCount(platform::RuntimeEvents::TOUCH), touchListeners);
    }
    // Began is the phase that cancels a waiting sign-in; other phases are passed in to show that
    // they do not.
    void tap(platform::RuntimeEvents::TouchPhase phase = platform::RuntimeEvents::TouchPhase::Began) {
        loop.notifyTouch({0, phase, 300, 600});
    }

    // First among the members, since the client and the link route are built on it and must be
    // gone before it is.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    FakeTwitterServer server{{KEY, SECRET}};
    std::shared_ptr<platform::HttpClient> client = std::make_shared<platform::HttpClient>(
        loop, platform::HttpClient::Options{.caFile = testsupport::HttpsTestServer::trustedCaFile()});
    testsupport::LinkSchemeRoute link{loop};
    ScriptedBrowser::Installed browser;
    // Recording from Debug level up also catches the traces that are checked for secrets.
    testsupport::LogRecorder log{platform::Log::Level::Debug};
    std::size_t touchListeners = 0;
};

TEST_F(TwitterRequestTest, TheWholeRoadSignsEveryLegAndGivesTheMutualIdsInFollowedOrder) {
    ASSERT_TRUE(link.listening());
    allowInBrowser();
    // Six followed ids on three pages and five follower ids on two. Filtering the followed list
    // gives 12, 14, 16, whereas the order of the followers would give 16, 12, 14, so the expected
    // result also proves which list sets the order.
    server.setFriendPages({{"11", "12", "13"}, {"14", "15"}, {"16"}});
    server.setFollowerPages({{"16", "99", "12"}, {"14", "77"}});

    auto p = TwitterRequest::fetch();
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message() << " " << p.error().code();
    const TwitterRequest::Result& r = p.value();
    EXPECT_EQ(r.mutual, (std::vector<std::string>{"12", "14", "16"}));
    EXPECT_EQ(r.name, "Usagi");
    EXPECT_EQ(r.twitter_id, "783214");
    EXPECT_EQ(r.screen_name, "usagi_jump");
    EXPECT_EQ(r.profile_image_url, "https://pbs.example.com/profile_images/42/usagi_bigger.png");

    // The streamed text is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(server.problems().empty()) << server.problems().front();
    // One request each for the two tokens, the page in the browser and the profile, then one per
    // page of ids: three followed and two follower pages make nine in all.
    EXPECT_EQ(server.paths(),
              (std::vector<std::string>{"oauth/request_token", "oauth/authorize", "oauth/access_token",
                                        "1.1/users/show.json", "1.1/friends/ids.json", "1.1/friends/ids.json",
                                        "1.1/friends/ids.json", "1.1/followers/ids.json", "1.1/followers/ids.json"}));
    // The first page is asked with -1 and each later one with the cursor from the answer before
    // it. Different second and third cursors show that the walk moves on.
    const auto cursors = server.cursorsAsked("1.1/friends/ids.json");
    ASSERT_EQ(cursors.size(), 3u);
    EXPECT_EQ(cursors[0], "-1");
    EXPECT_NE(cursors[1], cursors[2]);

    // The browser was sent to the authorisation page of the request token the network issued.
    const auto opened = browser->opened();
    ASSERT_EQ(opened.size(), 1u);
    const std::string prefix = server.origin() + "oauth/authorize?oauth_token=";
    // rfind starting at 0 can match only at the beginning, so this asks whether the address starts
    // with the prefix.
    ASSERT_EQ(opened[0].rfind(prefix, 0), 0u) << opened[0];
    const std::string requestToken = opened[0].substr(prefix.size());
    EXPECT_FALSE(requestToken.empty());
    expectNoListenersLeft();

    // The traces name the addresses and the list sizes, and no secret, token, verifier or body.
    EXPECT_TRUE(log.contains("[TwitterRequest] " + server.origin() + "oauth/request_token resolved"));
    EXPECT_TRUE(log.contains("[TwitterRequest] " + server.origin() + "1.1/followers/ids.json resolved"));
    EXPECT_TRUE(log.contains("[TwitterRequest] followed ids: 6, follower ids: 5"));
    const auto access = server.accessToken();
    // The token is read through access below, so the test stops here if the server issued none.
    ASSERT_TRUE(access);
    // Every recorded line is searched for every value. "oauth_" would reveal a request parameter
    // and "?" a query string, while the addresses themselves contain only "oauth/".
    for (const auto& line : log.texts()) {
        for (const std::string& secret : {std::string(KEY), std::string(SECRET), requestToken, access->key,
                                          access->secret, std::string("oauth_"), std::string("Usagi"),
                                          std::string("usagi_jump"), std::string("?")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(TwitterRequestTest, ReturnsThroughTheLinkSchemeAreReadForThePendingTokenOnly) {
    struct Case {
        const char* link;  // "{T}" stands for the pending request token
        const char* verifier;  // null: refused with 4000
    };
    // An accepted verifier is handed on exactly as it stands in the link: x%2By is not decoded.
    // The case of the scheme does not matter, but the part behind it must be exactly "verify", so
    // "verifyx" is refused even with the right token.
    const Case cases[] = {
        {"zembrola://verify?oauth_token={T}&oauth_verifier=abc", "abc"},
        // Nothing behind the verifier is cut off.
        {"zembrola://verify?oauth_verifier=abc&oauth_token={T}", "abc&oauth_token={T}"},
        {"ZEMBROLA://verify?oauth_token={T}&oauth_verifier=x%2By", "x%2By"},
        // The other sign-in's return, no query, an empty verifier.
        {"zembrola://google_oauth?state=s&code=c", nullptr},
        {"zembrola://verify", nullptr},
        {"zembrola://verify?oauth_token={T}&oauth_verifier=", nullptr},
        // Another program's link: another token, or none.
        {"zembrola://verify?oauth_token=someoneelse&oauth_verifier=abc", nullptr},
        {"zembrola://verify?oauth_verifier=abc", nullptr},
        {"zembrola://verifyx?oauth_token={T}&oauth_verifier=abc", nullptr},
        {"zembrola://verify?oauth_token={T}&oauth_verifier=a=b=c", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // A new token per case, so a link cannot pass because of a token from an earlier round.
        const std::string token = server.issueRequestToken();
        // The script must be ready before authenticate opens the browser.
        returnWith(replaced(c.link, "{T}", token));
        // The list of opened addresses grows over the cases, so each case checks that it added
        // exactly one.
        const std::size_t before = browser->opened().size();
        auto p = TwitterRequest::authenticate(token);
        settle(p);
        ASSERT_EQ(browser->opened().size(), before + 1);
        EXPECT_EQ(browser->opened().back(), server.origin() + "oauth/authorize?oauth_token=" + token);
        if (c.verifier) {
            ASSERT_TRUE(p.isFulfilled()) << p.error().message();
            EXPECT_EQ(p.value(), replaced(c.verifier, "{T}", token));
        } else {
            ASSERT_TRUE(p.isRejected());
            EXPECT_EQ(p.error().code(), TwitterRequest::OAUTH_ERROR);
            EXPECT_EQ(p.error().message(), "Twitter OAuth Error");
        }
        expectNoListenersLeft();
    }
    // authenticate sends nothing to the network itself.
    EXPECT_TRUE(server.paths().empty());
}

TEST_F(TwitterRequestTest, TheWaitPassesOverOtherNoticesAndEndsAtTheFirstReturn) {
    const std::string token = server.issueRequestToken();
    auto p = TwitterRequest::authenticate(token);
    waitForBrowser();
    // A valid link with the pending token, but the notice has another reason than "openUrl" and is
    // passed over.
    loop.notifyInvoke("standard", {"zembrola://verify?oauth_token=" + token + "&oauth_verifier=early"});
    tap(platform::RuntimeEvents::TouchPhase::Ended);  // the end of the touch that opened the browser
    tap(platform::RuntimeEvents::TouchPhase::Hover);
    // Lets the loop handle everything sent so far; only then does a pending promise show that none
    // of it ended the wait.
    loop.drain();
    EXPECT_TRUE(p.isPending());
    // One notice may carry several arguments. The empty one and the web address are skipped, and
    // of the two matching links the first wins, so the result is "abc" and not "second".
    loop.notifyInvoke("openUrl", {"", "https://example.com/?oauth_verifier=no",
                                  "zembrola://verify?oauth_token=" + token + "&oauth_verifier=abc",
                                  "zembrola://verify?oauth_token=" + token + "&oauth_verifier=second"});
    // Late notices and taps find no listener.
    loop.notifyInvoke("openUrl", {"zembrola://verify?oauth_token=" + token + "&oauth_verifier=late"});
    // Sent before settle runs the loop again, yet the result stays "abc" and does not turn into a
    // cancellation.
    tap();
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    EXPECT_EQ(p.value(), "abc");
    expectNoListenersLeft();
}

TEST_F(TwitterRequestTest, ATapWhileTheBrowserIsOpenCancelsWith4001AndNothingFollows) {
    // No return is scripted, so the sign-in stays waiting once the browser is open and the tap is
    // what ends it.
    auto p = TwitterRequest::fetch();
    waitForBrowser();
    tap();
    settle(p);
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().code(), TwitterRequest::OAUTH_CANCELLED);
    EXPECT_EQ(p.error().message(), "Twitter OAuth Cancelled");
    expectNoListenersLeft();
    // A return that comes after the tap changes nothing.
    loop.notifyInvoke("openUrl", {"zembrola://verify?oauth_token=x&oauth_verifier=y"});
    // Gives a wrongly started next step the chance to run before the requests are counted. Only
    // the request token may have been asked for.
    loop.drain();
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"oauth/request_token"}));
}

// When the owner's lifetime ends, the promise is rejected as a cancellation of its token, which
// callers can tell apart from the user's tap with its own error code.
TEST_F(TwitterRequestTest, TheOwnerGoingWhileTheBrowserIsOpenTakesTheWaitDown) {
    platform::Lifetime owner;
    auto p = TwitterRequest::fetch(owner.token());
    waitForBrowser();
    owner.end();
    settle(p);
    ASSERT_TRUE(p.isRejected());
    EXPECT_TRUE(platform::CancelToken::isCancellation(p.error()));
    expectNoListenersLeft();
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"oauth/request_token"}));
}

TEST_F(TwitterRequestTest, ABrowserThatCannotOpenEndsTheSignInAtOnce) {
    // If the browser reports that it did not open, no return can be expected, so the sign-in must
    // reject without waiting for a link or a tap.
    browser->setSucceed(false);
    auto p = TwitterRequest::authenticate(server.issueRequestToken());
    settle(p);
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().code(), TwitterRequest::OAUTH_ERROR);
    expectNoListenersLeft();
}

TEST_F(TwitterRequestTest, WithoutItsSettingsTheSignInIsNotAvailable) {
    struct Case {
        const char* name;
        const char* key;  // null: not set
        const char* secret;
        const char* origin;  // null: the fake's
    };
    // Each row spoils one setting and keeps the others valid. The short key lacks one character.
    // The key with a symbol has the right length, so it can fail only by its content. The long
    // secret has one character too many.
    const Case cases[] = {
        {"no key", nullptr, SECRET, nullptr},
        {"no secret", KEY, nullptr, nullptr},
        {"empty key", "", SECRET, nullptr},
        {"short key", "a1E5u6N2y6S2i3K3w3U5x9Z8", SECRET, nullptr},
        {"key with a symbol", "a1E5u6N2y6S2i3K3w3U5x9Z8&", SECRET, nullptr},
        {"long secret", KEY, "Zy6Pt3Fp8Ul1Js5Wy5Ax3Dc3Rn3Hi8DmGqEoRl0Gu8Nd9Ji1Ak2", nullptr},
        {"plain http origin", KEY, SECRET, "http://127.0.0.1:1/"},
        {"origin without slash", KEY, SECRET, "https://api.example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears what SetUp stored, so a null in the row really leaves that setting absent.
        Settings::reset();
        // The trace looked for below must come from this case and not from the one before.
        log.clear();
        if (c.key) Settings::set(TwitterRequest::CONSUMER_KEY_SETTING, c.key);
        if (c.secret) Settings::set(TwitterRequest::CONSUMER_SECRET_SETTING, c.secret);
        Settings::set(TwitterRequest::API_ORIGIN_SETTING, c.origin ? c.origin : server.origin());
        EXPECT_FALSE(TwitterRequest::available());
        auto p = TwitterRequest::fetch();
        settle(p);
        ASSERT_TRUE(p.isRejected());
        EXPECT_EQ(p.error().code(), TwitterRequest::NOT_AVAILABLE);
        EXPECT_TRUE(log.contains("the setting TWITTER_")) << c.name;
        for (const auto& line : log.texts()) {
            // An empty key is skipped because searching for an empty string succeeds in every line
            // and would fail the check.
            if (c.key && *c.key) {
                EXPECT_EQ(line.find(c.key), std::string::npos) << line;
            }
            if (c.secret) {
                EXPECT_EQ(line.find(c.secret), std::string::npos) << line;
            }
        }
    }
    // No case got as far as a request or the browser; the settings are refused before the first
    // step.
    EXPECT_TRUE(server.paths().empty());
    EXPECT_TRUE(browser->opened().empty());
    // Putting the valid values back makes the sign-in available at once, so the settings are read
    // on each call and not remembered from a failure.
    Settings::set(TwitterRequest::CONSUMER_KEY_SETTING, KEY);
    Settings::set(TwitterRequest::CONSUMER_SECRET_SETTING, SECRET);
    Settings::set(TwitterRequest::API_ORIGIN_SETTING, server.origin());
    EXPECT_TRUE(TwitterRequest::available());
}

TEST_F(TwitterRequestTest, AnErrorAnswerEndsTheRoadAtItsStep) {
    struct Case {
        const char* path;
        // Which call to the path is the first to fail; 2 lets the first page of ids through.
        int fromCall;
        int status;
        const char* body;
        const char* errorName;  // of the rejection
        int code;  // -1: any
        std::size_t requests;  // that reached the network in all
    };
    // The request count follows the order of steps: request token 1, page in the browser 2, access
    // token 3, profile 4, two followed pages 5 and 6, followers 7. A failure on the second
    // followed page thus gives 6. A bad status keeps its number as the code, while an answer with
    // status 200 is refused for its body, for example ids given as numbers where strings are
    // expected.
    const Case cases[] = {
        {"oauth/request_token", 1, 401, "", "IOError", 401, 1},
        {"oauth/request_token", 1, 200, "oops", "Error", TwitterRequest::OAUTH_ERROR, 1},
        {"oauth/access_token", 1, 500, "", "IOError", 500, 3},
        {"oauth/access_token", 1, 200, "oauth_token=a&oauth_token_secret=b", "Error", TwitterRequest::OAUTH_ERROR, 3},
        {"1.1/users/show.json", 1, 200, "<html>busy</html>", "ParseError", -1, 4},
        {"1.1/users/show.json", 1, 200, "{\"name\":7}", "Error", -1, 4},
        {"1.1/friends/ids.json", 2, 503, "", "IOError", 503, 6},
        {"1.1/followers/ids.json", 1, 200, "{\"ids\":[1,2],\"next_cursor_str\":\"0\"}", "ParseError", -1, 7},
        {"1.1/followers/ids.json", 1, 200, "{\"ids\":\"1,2\"}", "ParseError", -1, 7},
    };
    // Set once for all cases, since the script follows whatever address it is given and so works
    // with each case's own server.
    allowInBrowser();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.status) + " " + c.body);
        // A new server per case, so its list of requests starts empty and an earlier case's
        // failure does not carry over.
        FakeTwitterServer failing({KEY, SECRET});
        failing.setFriendPages({{"1"}, {"2"}});
        failing.setFollowerPages({{"1"}});
        failing.failPath(c.path, c.status, c.body, c.fromCall);
        Settings::set(TwitterRequest::API_ORIGIN_SETTING, failing.origin());
        auto p = TwitterRequest::fetch();
        settle(p);
        ASSERT_TRUE(p.isRejected());
        EXPECT_EQ(p.error().name(), c.errorName) << p.error().message();
        if (c.code >= 0) {
            EXPECT_EQ(p.error().code(), c.code);
        }
        EXPECT_EQ(failing.paths().size(), c.requests);
        // The failing path is the last one asked, so nothing was sent after the error.
        EXPECT_EQ(failing.paths().back(), c.path);
        expectNoListenersLeft();
    }
}

TEST_F(TwitterRequestTest, ATransportFailureRejectsWithTheTransportsErrorNumber) {
    // A port nobody listens on: the connection is refused.
    Settings::set(TwitterRequest::API_ORIGIN_SETTING, "https://127.0.0.1:1/");
    auto p = TwitterRequest::fetch();
    settle(p);
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().name(), platform::HttpClient::IO_ERROR);
    EXPECT_EQ(p.error().code(), 7) << p.error().message();  // curl: could not connect
    // The failure comes at the very first request, before there is a token to open the browser
    // with.
    EXPECT_TRUE(browser->opened().empty());
    EXPECT_TRUE(log.contains("[TwitterRequest] https://127.0.0.1:1/oauth/request_token rejected"));
}

TEST_F(TwitterRequestTest, AnAccountWithoutMutualFollowersStillGetsItsProfile) {
    allowInBrowser();
    struct Case {
        FakeTwitterServer::Pages friends, followers;
    };
    // Nobody followed, no followers, and two lists of two pages each without a common id. An empty
    // list must not be taken for an error.
    const Case cases[] = {{{}, {{"5", "6"}}}, {{{"5", "6"}}, {}}, {{{"5"}, {"6"}}, {{"7"}, {"8"}}}};
    for (const auto& c : cases) {
        server.setFriendPages(c.friends);
        server.setFollowerPages(c.followers);
        auto p = TwitterRequest::fetch();
        settle(p);
        ASSERT_TRUE(p.isFulfilled()) << p.error().message();
        EXPECT_TRUE(p.value().mutual.empty());
        EXPECT_EQ(p.value().twitter_id, "783214");
        EXPECT_EQ(p.value().name, "Usagi");
        EXPECT_EQ(p.value().screen_name, "usagi_jump");
    }
    // Problems are checked once after the loop and cover the requests of all three sign-ins.
    EXPECT_TRUE(server.problems().empty()) << server.problems().front();
}

TEST_F(TwitterRequestTest, ACursorThatComesBackEndsTheRoadInsteadOfLoopingForEver) {
    allowInBrowser();
    server.setFriendPages({{"1"}, {"2"}, {"3"}});
    server.setFriendCursorLoop(true);
    auto p = TwitterRequest::fetch();
    settle(p);
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().name(), "ParseError");
    // Three pages are asked for, and the cursor that then comes back is recognised without a
    // fourth request. The follower list is not started.
    EXPECT_EQ(server.cursorsAsked("1.1/friends/ids.json").size(), 3u);
    EXPECT_TRUE(server.cursorsAsked("1.1/followers/ids.json").empty());
}

TEST(TwitterRequestValues, TheLargerPictureReplacesTheLastNormalOnly) {
    struct Case {
        const char* given;
        const char* bigger;
    };
    // Only the last "_normal" changes: a_normal_normal.jpg becomes a_normal_bigger.jpg, and one in
    // a folder name is kept. A file extension is not required. An address without the mark, or an
    // empty one, comes back unchanged.
    const Case cases[] = {
        {"https://pbs.example.com/profile_images/1/a_normal.png", "https://pbs.example.com/profile_images/1/a_bigger.png"},
        {"https://pbs.example.com/profile_images/1/a_normal_normal.jpg",
         "https://pbs.example.com/profile_images/1/a_normal_bigger.jpg"},
        {"https://pbs.example.com/x_normal/a_normal", "https://pbs.example.com/x_normal/a_bigger"},
        {"https://pbs.example.com/profile_images/1/a.png", "https://pbs.example.com/profile_images/1/a.png"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TwitterRequest::biggerPicture(c.given), c.bigger) << c.given;
}

TEST(TwitterRequestValues, MutualIdsKeepTheFollowedOrder) {
    using Ids = std::vector<std::string>;
    // Both lists hold the same ids, so the result shows that the first list gives the order.
    EXPECT_EQ(TwitterRequest::mutualIds({"3", "1", "2"}, {"1", "2", "3"}), (Ids{"3", "1", "2"}));
    EXPECT_EQ(TwitterRequest::mutualIds({"3", "1", "2"}, {"2", "9"}), (Ids{"2"}));
    EXPECT_EQ(TwitterRequest::mutualIds({}, {"2"}), Ids{});
    EXPECT_EQ(TwitterRequest::mutualIds({"2"}, {}), Ids{});
    // Ids are compared whole: 12 matches neither its own digits nor the longer 123.
    EXPECT_EQ(TwitterRequest::mutualIds({"12"}, {"1", "2", "123"}), Ids{});
}

}  // namespace
}  // namespace rabbit
