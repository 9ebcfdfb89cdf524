/*
 * Makes calls through the request code to a loopback game server and checks both ends: what the
 * server received, and how the promise settles. A fixture test scripts an answer where it needs
 * one, may have the next exchange broken, makes the call and then runs the event loop until the
 * promise settles. The loop's clock is manual, so a timeout is reached by advancing it and not by
 * waiting. Signed calls carry the envelope as JSON with a request hash, while unsigned ones send
 * plain form fields. The escape and trace address tests at the end need no server.
 */
#include "net/RemoteRequest.h"

#include <gtest/gtest.h>

#include "core/AppInfo.h"
#include "core/UncaughtErrorReporter.h"
#include "locales/Locales.h"
#include "net/RequestHash.h"
#include "net/URLDefines.h"
#include "platform/crypto/Sha1.h"
#include "platform/http/HttpClient.h"
#include "platform/files/Settings.h"
#include "platform/runtime/EventLoop.h"
#include "support/LogRecorder.h"
#include "support/gameserver/LoopbackGameServer.h"

namespace rabbit {
namespace {

using Fault = testsupport::GameServer::Fault;
using Json = nlohmann::json;

constexpr const char* DEVICE = "5b0f3c1e-2d4a-4e6f-8a9b-0c1d2e3f4a5b";
constexpr const char* USER = "1234567";
// Loaded as the locale's text for a failed answer hash, so the tests can recognise that refusal by
// its message.
constexpr const char* HASH_TEXT = "通信データの検証に失敗しました";

// Gives each test a server that knows one device and user, with a client that accepts that
// server's certificate. The loop is declared before the client, which is built on it and must be
// destroyed first.
class RemoteRequestTest : public testing::Test {
protected:
    void SetUp() override {
        platform::Settings::set("GAME_SERVER_ORIGIN", server.origin());
        // The server needs this pair to check request hashes: a hash made for any other device is
        // reported as a problem.
        server.game().registerDevice(USER, DEVICE);
        RemoteRequest::setHttpClient(&client);
        Locales::load(std::string("<locale><messages><string name=\"response_hash_not_match\">") + HASH_TEXT +
                      "</string></messages></locale>");
    }
    void TearDown() override { platform::Settings::reset(); }

    template <class T> void settle(const platform::Promise<T>& p) {
        ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); })) << "the call did not settle";
    }

    // Signs with the registered identity and fixed values for the last envelope members. When data
    // is given, the envelope is written into that object, so it has to hold whatever the test
    // compares afterwards.
    platform::Promise<Json> signedCall(const std::string& url, Json* data = nullptr) {
        return RemoteRequest::requestAPI(url, std::string(DEVICE), std::string(USER), std::string("sys-1"), 42, data);
    }

    bool traced(const std::string& text) const { return log.contains(text); }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::LoopbackGameServer server;
    platform::HttpClient client{loop, platform::HttpClient::Options{.caFile = testsupport::LoopbackGameServer::caFile()}};
    testsupport::LogRecorder log;
};

TEST_F(RemoteRequestTest, TheEnvelopeIsWrittenIntoTheCallersObjectAndSent) {
    server.game().answer("api/stage/start", {{"result_code", 0}, {"vmoney", 5}});
    // The caller's object already has a user_id and a system, the latter even of another type.
    // Both must be overwritten by the envelope, while the player member is left as it is.
    Json data = {{"player", {{"node_id", "1-1"}, {"play_id", "p"}}}, {"user_id", "someone else"}, {"system", 7}};
    auto p = signedCall(URLDefines::STAGE_START(), &data);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    EXPECT_EQ(p.value()["vmoney"], 5);

    const Json expected = {{"player", {{"node_id", "1-1"}, {"play_id", "p"}}},
                           {"api", "zembrola"},
                           {"resource", "00000000"},
                           {"version", AppInfo::VERSION()},
                           {"user_id", USER},
                           {"system", "sys-1"},
                           {"tree_rev", 42}};
    // The whole object is compared, so a member too many fails as well as a missing one. Further
    // down the server must have received exactly the same object.
    EXPECT_EQ(data, expected);
    const auto got = server.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].problems.empty()) << got[0].problems.front();
    EXPECT_TRUE(got[0].isSigned);
    EXPECT_EQ(got[0].json, expected);
}

TEST_F(RemoteRequestTest, WithoutAnObjectJHoldsTheSixEnvelopeMembersOnly) {
    server.game().answer("api/player/load", {{"result_code", 0}});
    auto p = RemoteRequest::requestAPI(URLDefines::PLAYER_LOAD(), std::string(DEVICE), std::string(USER), std::nullopt, 0);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    const auto r = server.requests().at(0);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    // A missing system value is sent as an explicit null and a tree revision of 0 is sent as 0;
    // neither member is left out.
    EXPECT_EQ(r.json, Json({{"api", "zembrola"}, {"resource", "00000000"}, {"version", AppInfo::VERSION()},
                            {"user_id", USER}, {"system", nullptr}, {"tree_rev", 0}}));
}

TEST_F(RemoteRequestTest, TheServerAcceptsTheHeadersInOrderTheFormAndTheRequestHash) {
    server.game().answer("api/player/progress", {{"result_code", 0}});
    auto p = signedCall(URLDefines::PLAYER_PROGRESS());
    settle(p);
    const auto r = server.requests().at(0);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    // The transport adds headers of its own, so only those of the game are picked out, in the
    // order in which they arrived.
    std::vector<std::string> ours;
    for (const auto& [name, value] : r.headers)
        if (name == "PLATFORM" || name.rfind("HTTP_ZEMBROLA_", 0) == 0) ours.push_back(name + "=" + value);
    ASSERT_EQ(ours.size(), 4u);
    EXPECT_EQ(ours[0], "PLATFORM=2");
    EXPECT_EQ(ours[1], std::string("HTTP_ZEMBROLA_USER_ID=") + USER);
    // The hash is recomputed from the text the server received, so it covers what was really sent
    // and not what the test believes was sent.
    EXPECT_EQ(ours[2], "HTTP_ZEMBROLA_HASH=" + RequestHash::requestHash(DEVICE, URLDefines::PLAYER_PROGRESS(), r.text, USER));
    EXPECT_EQ(ours[3], "HTTP_ZEMBROLA_ENCRYPTION_MODE=1");
    // The whole request travels in a single form field named t; the size check below makes sure
    // that nothing is sent beside it.
    EXPECT_EQ(r.body.rfind("t=", 0), 0u);
    EXPECT_EQ(r.form.size(), 1u);
}

TEST_F(RemoteRequestTest, TheServerNoticesARequestHashForAnotherDevice) {
    server.game().answer("api/player/load", {{"result_code", 0}});
    // The user is registered but with another device, so the hash is well formed and still wrong.
    // Exactly one problem is expected: nothing else in the request may depend on the device.
    auto p = RemoteRequest::requestAPI(URLDefines::PLAYER_LOAD(), std::string("another-device"), std::string(USER),
                                       std::nullopt, 0);
    settle(p);
    const auto r = server.requests().at(0);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0], "request hash does not match");
}

TEST_F(RemoteRequestTest, AnswerHashRules) {
    // Codes 20, 800, 811 and 822 let an answer through whatever its hash, while 0, 51 and 803 need
    // a correct one. 803 lies between two exempt codes, so the exemption is a list and not a
    // range. The hash must also match in its exact written form: blanks around the colon, a
    // doubled member or upper-case digits are refused. A whole number written as 20.0 counts as
    // 20, but 20.5 does not.
    const struct {
        const char* name;
        nlohmann::json code;
        Fault fault;
        bool resolves;
    } cases[] = {
        {"sound answer", 0, Fault::None, true},
        {"sound non-zero code", 50, Fault::None, true},
        {"sound code outside the table", 12345, Fault::None, true},
        {"code 20 without hash", 20, Fault::NoHash, true},
        {"code 800 with a wrong hash", 800, Fault::WrongHash, true},
        {"code 811 without hash", 811, Fault::NoHash, true},
        {"code 822 with a wrong hash", 822, Fault::WrongHash, true},
        {"code 803 with a wrong hash", 803, Fault::WrongHash, false},
        {"code 0 without hash", 0, Fault::NoHash, false},
        {"code 0 with a wrong hash", 0, Fault::WrongHash, false},
        {"blanks around the colon", 0, Fault::BlankedColon, false},
        {"hash member twice", 0, Fault::DoubledHash, false},
        {"upper-case digest", 0, Fault::UpperCaseHash, false},
        {"code 51 with a wrong hash", 51, Fault::WrongHash, false},
        // Codes beyond an int are no codes: 2^32 + 20 is not 20, so the hash is checked.
        {"code 2^32 + 20 with a wrong hash", 4294967316LL, Fault::WrongHash, false},
        {"code 1e10 with a wrong hash", 1e10, Fault::WrongHash, false},
        {"code 20.5 with a wrong hash", 20.5, Fault::WrongHash, false},
        {"code 20.0 without hash", 20.0, Fault::NoHash, true},
    };
    for (const auto& c : cases) {
        server.game().answer("api/stage/finish", {{"result_code", c.code}, {"result_message", "msg"}});
        server.breakNext(c.fault);
        auto p = signedCall(URLDefines::STAGE_FINISH());
        settle(p);
        EXPECT_EQ(p.isFulfilled(), c.resolves) << c.name;
        if (p.isFulfilled()) {
            // A non-zero code is still an answer: the promise resolves and the caller gets the
            // code as the server sent it.
            EXPECT_EQ(p.value()["result_code"], c.code) << c.name;
        } else {
            // A refused hash gives the locale's text and code 0, so the unproven code of the
            // answer does not reach the caller through the error.
            EXPECT_EQ(p.error().message(), HASH_TEXT) << c.name;
            EXPECT_EQ(p.error().code(), 0) << c.name;
        }
    }
    // The log gathers lines over the whole table, so these checks show only that each line was
    // written at least once.
    EXPECT_TRUE(traced("レスポンスの認証に失敗しました\nREMOTE:"));
    EXPECT_TRUE(traced("[RemoteRequest] msg"));
}

TEST_F(RemoteRequestTest, AnAnswerThatDoesNotDecryptOrParseIsAParseError) {
    server.game().answer("api/stage/again", {{"result_code", 0}});
    server.game().answer("api/game/signup", {{"result_code", 0}});
    for (Fault fault : {Fault::BadPadding, Fault::BadJson}) {
        // A fault breaks one exchange only, so it is asked for again before the unsigned call.
        // Both ways of calling must report the same kind of error.
        server.breakNext(fault);
        auto p = signedCall(URLDefines::STAGE_AGAIN());
        settle(p);
        ASSERT_TRUE(p.isRejected());
        EXPECT_EQ(p.error().name(), "ParseError") << p.error().message();

        server.breakNext(fault);
        auto u = RemoteRequest::getAPI(URLDefines::SIGNUP());
        settle(u);
        ASSERT_TRUE(u.isRejected());
        EXPECT_EQ(u.error().name(), "ParseError") << u.error().message();
    }
}

TEST_F(RemoteRequestTest, AClosedConnectionIsAnIOErrorWithTheTransportsMessageAndId) {
    server.breakNext(Fault::Close);
    auto p = signedCall(URLDefines::STAGE_CANCEL());
    settle(p);
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().name(), "IOError");
    // The transport's own error number is passed on here, unlike a refused answer hash, which has
    // code 0.
    EXPECT_NE(p.error().code(), 0);
    EXPECT_FALSE(p.error().message().empty());
    EXPECT_TRUE(traced("[RemoteRequest] IO Error : stage/cancelに接続できませんでした"));
}

TEST_F(RemoteRequestTest, AnAnswerThatNeverComesTimesOutAsAnIOError) {
    server.breakNext(Fault::NeverAnswer);
    auto p = signedCall(URLDefines::STAGE_ABORT());
    // The request must have reached the server before the clock is moved, so that the wait being
    // measured is the wait for an answer.
    ASSERT_TRUE(loop.runUntil([&] { return server.requestCount() == 1; }));
    // One millisecond short of the limit the call is still pending; the next one ends it.
    loop.advance(RemoteRequest::REQUEST_TIMEOUT_MS - 1);
    EXPECT_TRUE(p.isPending());
    loop.advance(1);
    settle(p);
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().name(), "IOError");
    EXPECT_EQ(p.error().code(), 28);
}

// Uses a server whose certificate is not vouched for by the client's CA file. The fixture's server
// has an accepted one, so this test sets up its own parts and has to undo the shared settings
// itself.
TEST(RemoteRequestSecurity, AnUntrustedCertificateIsASecurityRefusal) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::LoopbackGameServer untrusted(testsupport::TestCertificates::shared().untrusted());
    platform::HttpClient client{loop, platform::HttpClient::Options{.caFile = testsupport::LoopbackGameServer::caFile()}};
    RemoteRequest::setHttpClient(&client);
    platform::Settings::set("GAME_SERVER_ORIGIN", untrusted.origin());
    testsupport::LogRecorder log;
    auto p = RemoteRequest::getAPI(URLDefines::SIGNUP());
    ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); }));
    // Undone before the checks below, because a failed ASSERT leaves the test at once and there is
    // no TearDown to do it. The client is a local object, so its address must not stay behind in
    // the request code.
    RemoteRequest::setHttpClient(nullptr);
    platform::Settings::reset();
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().name(), "SecurityError");
    EXPECT_NE(p.error().code(), 0);
    // The connection is refused before any request is sent, so the server has counted none.
    EXPECT_EQ(untrusted.requestCount(), 0u);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().text, "[RemoteRequest] Security Error : game/signupへの接続は許可されていません");
}

TEST_F(RemoteRequestTest, UnsignedCallsSendPlainFieldsAndTwoHeaders) {
    server.game().answer("api/game/commit_transaction", {{"result_code", 0}});
    // The fields cover the special cases: a version that replaces the envelope's own, a null that
    // must not be sent at all, and a number that is sent as text.
    auto p = RemoteRequest::getAPI(URLDefines::COMMIT_TRANSACTION(),
                                   {{"uuid", "x"}, {"device_name", "Pixel 9"}, {"version", "9.9"}, {"none", nullptr},
                                    {"n", 3}});
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    // The server refuses the replaced version (and the missing proof) with a code, which the call
    // passes on as an answer.
    EXPECT_EQ(p.value()["result_code"], 9003);
    EXPECT_TRUE(traced("[RemoteRequest] version is wrong"));
    const auto r = server.requests().at(0);
    EXPECT_FALSE(r.isSigned);
    EXPECT_EQ(r.form, (std::map<std::string, std::string>{{"api", "zembrola"},
                                                          {"resource", "00000000"},
                                                          {"version", "9.9"},
                                                          {"uuid", "x"},
                                                          {"device_name", "Pixel 9"},
                                                          {"n", "3"}}));
    // An unsigned call has no user to name and no hash to show, so only the platform and the
    // encryption mode are left of the four headers of a signed call.
    std::vector<std::string> ours;
    for (const auto& [name, value] : r.headers)
        if (name == "PLATFORM" || name.rfind("HTTP_ZEMBROLA_", 0) == 0) ours.push_back(name);
    EXPECT_EQ(ours, (std::vector<std::string>{"PLATFORM", "HTTP_ZEMBROLA_ENCRYPTION_MODE"}));
}

TEST_F(RemoteRequestTest, TheErrorReportBeforeAnyIdentityHashesNullAndEscapesTwice) {
    server.game().answer("api/game/error_report", {{"result_code", 0}});
    auto p = RemoteRequest::errorReport(std::nullopt, std::nullopt, "10", "Error #1009: x is null\n  at Main()/ü", 1009);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    const auto r = server.requests().at(0);
    // The server checked the client time's range and the hash over "null" for both parts.
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    const std::string clientTime = r.form.at("client_time");
    // The hash is checked twice: first with the program's own function, then spelled out by hand
    // below, so an error inside that function would still be noticed. A missing device or user
    // enters the hashed text as the word null.
    EXPECT_EQ(r.form.at("hash"), RequestHash::clientTimeHash(std::nullopt, URLDefines::ERROR_REPORT(), clientTime,
                                                             std::nullopt));
    EXPECT_EQ(r.form.at("hash"),
              platform::Sha1::hexDigest("null+" + URLDefines::ERROR_REPORT() + "?" + clientTime + "&null"));
    // The missing user takes part in the hash as null, but the field itself is left out of the
    // form.
    EXPECT_FALSE(r.form.count("user_id"));
    EXPECT_EQ(r.form.at("error_code"), "1009");
    EXPECT_EQ(r.form.at("description"), "10");
    // The server has already undone the form encoding once, and the text is still escaped: the
    // call escapes it before it goes into the form. The letter ü becomes its two UTF-8 bytes, C3
    // and BC.
    EXPECT_EQ(r.form.at("play_data"), "Error%20%231009%3A%20x%20is%20null%0A%20%20at%20Main%28%29/%C3%BC");
    EXPECT_EQ(testsupport::GameServer::percentDecode(r.form.at("play_data"), false),
              "Error #1009: x is null\n  at Main()/ü");
    // On the wire the per-cent signs are form-encoded once more.
    EXPECT_NE(r.body.find("play_data=Error%2520%25231009%253A"), std::string::npos) << r.body;
}

TEST_F(RemoteRequestTest, TheErrorReportOfAKnownUserBindsTheStoredDeviceAndSendsAFreshOne) {
    server.game().answer("api/game/error_report", {{"result_code", 0}});
    auto p = RemoteRequest::errorReport(std::string(DEVICE), std::string(USER), "20", "trace", 7);
    settle(p);
    const auto r = server.requests().at(0);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.form.at("user_id"), USER);
    // The hash is bound to the stored device, which the server checked without a problem, while
    // the uuid field holds a different value. The two must not be expected to match.
    EXPECT_NE(r.form.at("uuid"), DEVICE);
}

TEST_F(RemoteRequestTest, CallsInFlightTogetherEachSettleWithTheirOwnAnswer) {
    // Each path answers with its own name, so an answer given to the wrong call shows. The path is
    // captured by value, since the loop variable is gone by the time the handler runs.
    for (const char* path : {"api/mail/inbox", "api/shop_item/menu", "api/friends/get_list"})
        server.game().on(path, [path](const testsupport::GameServer::Received&) {
            return Json{{"result_code", 0}, {"path", path}};
        });
    // All three calls are made before the loop runs again, so they are under way together.
    auto a = signedCall(URLDefines::MAIL_INBOX());
    auto b = signedCall(URLDefines::ITEM_MENU());
    auto c = signedCall(URLDefines::FRIENDS_GET_LIST());
    ASSERT_TRUE(loop.runUntil([&] { return !a.isPending() && !b.isPending() && !c.isPending(); }));
    ASSERT_TRUE(a.isFulfilled() && b.isFulfilled() && c.isFulfilled());
    EXPECT_EQ(a.value()["path"], "api/mail/inbox");
    EXPECT_EQ(b.value()["path"], "api/shop_item/menu");
    EXPECT_EQ(c.value()["path"], "api/friends/get_list");
}

TEST_F(RemoteRequestTest, LoadDeliversRawBytesWithoutTheCipherAndRefusesAFailedStatus) {
    server.game().answer("api/game/signup", {{"result_code", 0}});
    auto plain = RemoteRequest::load(platform::HttpRequest::post(URLDefines::SIGNUP()).form({{"api", "zembrola"}}), false);
    settle(plain);
    ASSERT_TRUE(plain.isFulfilled()) << plain.error().message();
    // Still the cipher text: the caller asked for the body as it came.
    EXPECT_EQ(server.game().decrypt(plain.value()).find("result_code") != std::string::npos, true);

    // No answer was set up for this address. The server's failed status must reject the promise
    // like a transport failure, and not deliver the error page as data.
    auto missing = RemoteRequest::load(platform::HttpRequest::get(server.origin() + "assets/none.json"), false);
    settle(missing);
    ASSERT_TRUE(missing.isRejected());
    EXPECT_EQ(missing.error().name(), "IOError");
}

TEST_F(RemoteRequestTest, AnUncaughtErrorReachesTheServerThroughTheDefaultReporter) {
    server.game().answer("api/game/error_report", {{"result_code", 0}});
    // Puts the default report function back, so that the report goes out as a request and not to a
    // function set before.
    UncaughtErrorReporter::restoreReportFunction();
    int count = 0;
    UncaughtErrorReporter reporter("Boot", "20", "21", count, [] {
        return UncaughtErrorReporter::Identity{std::string(DEVICE), std::string(USER)};
    });
    loop.addEventListener(platform::RuntimeEvents::UNCAUGHT_ERROR, [&](platform::Event& e) { reporter.handle(e); });
    loop.reportUncaughtError(platform::Error::event("Error #2044: 未処理の IOErrorEvent", 2044));
    // The reporter hands back no promise to wait for, so the arrival of the request is the sign
    // that the report was sent.
    ASSERT_TRUE(loop.runUntil([&] { return server.requestCount() == 1; }));
    const auto r = server.requests().at(0);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.path, "api/game/error_report");
    // Of the two descriptions given to the reporter, this error event is sent with the second.
    EXPECT_EQ(r.form.at("description"), "21");
    EXPECT_EQ(r.form.at("error_code"), "2044");
    EXPECT_EQ(testsupport::GameServer::percentDecode(r.form.at("play_data"), false), "Error #2044: 未処理の IOErrorEvent");
}

TEST(RemoteRequestEscape, EveryByteOutsideTheKeptSetIsEscaped) {
    EXPECT_EQ(RemoteRequest::escape("AZaz09@*_+-./"), "AZaz09@*_+-./");
    // A space becomes %20 and never a plus sign, which is itself in the kept set and stands for
    // itself.
    EXPECT_EQ(RemoteRequest::escape(" !\"#$%&'(),:;<=>?[\\]^`{|}~"),
              "%20%21%22%23%24%25%26%27%28%29%2C%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D%7E");
    // Escaping works on UTF-8 bytes, not on characters, so the one letter gives three escapes. A
    // byte below 16 keeps its leading zero, as in %0A.
    EXPECT_EQ(RemoteRequest::escape("兎\n"), "%E5%85%8E%0A");
    EXPECT_EQ(RemoteRequest::escape(""), "");
}

TEST(RemoteRequestTrace, TheTraceAddressDropsTheApiBase) {
    platform::Settings::set("GAME_SERVER_ORIGIN", "https://g.test/");
    // Only an address below the origin's api/ path is shortened. The asset address has the same
    // origin but lies outside that path, so it is kept whole.
    EXPECT_EQ(RemoteRequest::traceAddress("https://g.test/api/stage/start"), "stage/start");
    EXPECT_EQ(RemoteRequest::traceAddress("https://g.test/assets/1_0_7/2/assets-rule.json"),
              "https://g.test/assets/1_0_7/2/assets-rule.json");
    platform::Settings::reset();
}

}  // namespace
}  // namespace rabbit
