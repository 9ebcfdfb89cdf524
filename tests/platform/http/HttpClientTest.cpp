// The HTTP client against real loopback HTTPS servers, on the manual clock.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "support/TestSupport.h"
#include "support/https/HttpsTestServer.h"
#include "support/https/RawHttpsServer.h"

using platform::Error;
using platform::EventLoop;
using platform::HttpCancel;
using platform::HttpClient;
using platform::HttpDownload;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::Promise;
using testsupport::HttpsTestServer;
using testsupport::RawHttpsServer;

namespace {

// Runs the client against loopback servers and checks the outcome of each promise. Requests travel
// in real time, while timeouts follow the loop's manual clock, so a test waits with runUntil for
// network progress and calls advance to let time pass. The client refers to the loop and is
// declared after it, so it is built later and destroyed first. Most tests send, settle the promise
// and then read its value or error; settle must come before either is read.
class HttpClientTest : public ::testing::Test {
protected:
    EventLoop loop{EventLoop::ClockMode::Manual};
    HttpClient client{loop, trusting()};

    static HttpClient::Options trusting() {
        HttpClient::Options o;
        o.caFile = HttpsTestServer::trustedCaFile();
        return o;
    }

    // A failed ASSERT here leaves only this helper, not the test that called it, so callers check
    // the promise's state again before they read its value.
    template <class T> void settle(const Promise<T>& p) {
        ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); })) << "no outcome within the real-time limit";
    }
    // When the promise was fulfilled after all, a placeholder error is returned so that error() is
    // not read on it; the test is already marked as failed by then.
    template <class T> Error failureOf(const Promise<T>& p) {
        settle(p);
        EXPECT_TRUE(p.isRejected());
        return p.isRejected() ? p.error() : Error("not rejected");
    }
};

// A loopback port with nothing listening on it.
int closedPort() {
    // The address is zeroed, so the port is 0 and the kernel picks a free one. getsockname reads
    // it back, and closing the socket leaves that port without a listener.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    // The port is held in network byte order and must be turned round before it can be printed in
    // a URL.
    return ntohs(addr.sin_port);
}

}  // namespace

TEST_F(HttpClientTest, TrustedServerDeliversTextAndBinaryBodiesWithStatusAndHeaders) {
    HttpsTestServer server;
    std::string binary;
    // Every byte value from 0 to 255 occurs once, so a body cut at a zero byte or changed as text
    // would not compare equal.
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    server.get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Answer", "42");
        res.set_content("hi there", "text/plain");
    });
    server.get("/bin", [&](const httplib::Request&, httplib::Response& res) { res.set_content(binary, "application/octet-stream"); });
    // All three requests are started before the first is waited for, so they are in flight
    // together on one client.
    auto text = client.send(HttpRequest::get(server.url("/hello")));
    auto bin = client.send(HttpRequest::get(server.url("/bin")));
    auto missing = client.send(HttpRequest::get(server.url("/nothing-here")));
    settle(text);
    settle(bin);
    settle(missing);
    ASSERT_TRUE(text.isFulfilled());
    EXPECT_EQ(text.value().status, 200);
    EXPECT_TRUE(text.value().ok());
    EXPECT_EQ(text.value().text(), "hi there");
    // The server sent "X-Answer"; the lower-case lookup shows that header names match without
    // regard to case.
    EXPECT_EQ(text.value().header("x-answer"), "42");
    ASSERT_TRUE(bin.isFulfilled());
    EXPECT_EQ(bin.value().body, binary);
    EXPECT_EQ(bin.value().bytes().size(), 256u);
    // Any status is a delivered answer; the caller decides what it means.
    ASSERT_TRUE(missing.isFulfilled());
    EXPECT_EQ(missing.value().status, 404);
    EXPECT_FALSE(missing.value().ok());
    EXPECT_EQ(client.pending(), 0u);
}

TEST_F(HttpClientTest, CompletionArrivesOnALaterTurn) {
    HttpsTestServer server;
    server.get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    bool called = false;
    auto p = client.send(HttpRequest::get(server.url("/")));
    p.then([&](const HttpResponse&) { called = true; });
    // Poll by hand, as the loop does, without running its later turns.
    for (int i = 0; i < 1000 && p.isPending(); ++i) {
        client.wait(10);
        client.poll();
    }
    ASSERT_TRUE(p.isFulfilled());
    EXPECT_FALSE(called);  // settled inside the poll; the callback waits for its own turn
    loop.drain();
    EXPECT_TRUE(called);
}

TEST_F(HttpClientTest, TheCaFileSettingIsUsedWhenNoOptionNamesOne) {
    HttpsTestServer server;
    server.get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    platform::Settings::set(HttpClient::CA_FILE_SETTING, HttpsTestServer::trustedCaFile());
    // This client gets no options, so the setting is the only thing that can make it accept the
    // test server's certificate.
    HttpClient plain(loop);
    auto p = plain.send(HttpRequest::get(server.url("/")));
    settle(p);
    // The setting is global. It is reset before the ASSERT, which would return from the test on
    // failure and leave the setting to later tests.
    platform::Settings::reset();
    ASSERT_TRUE(p.isFulfilled());
    EXPECT_EQ(p.value().body, "ok");
}

TEST_F(HttpClientTest, CertificatesTheClientMustRefuseAreSecurityErrors) {
    struct Case {
        const char* name;
        HttpsTestServer::Certificate certificate;
        std::string caFile;
    };
    // The first two rows pair a good CA file with a bad certificate. The third has a good
    // certificate and a missing CA file, which must fail as well rather than fall back to other
    // certificates.
    const std::vector<Case> cases = {
        {"signed by a CA nobody trusts", HttpsTestServer::Certificate::Untrusted, HttpsTestServer::trustedCaFile()},
        {"made for another host name", HttpsTestServer::Certificate::WrongHost, HttpsTestServer::trustedCaFile()},
        {"a CA file that does not exist", HttpsTestServer::Certificate::Trusted, "/nonexistent/ca.pem"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsTestServer server(c.certificate);
        server.get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
        HttpClient::Options o;
        o.caFile = c.caFile;
        HttpClient strict(loop, o);
        auto e = failureOf(strict.send(HttpRequest::get(server.url("/"))));
        EXPECT_EQ(e.name(), HttpClient::SECURITY_ERROR);
        EXPECT_NE(e.code(), 0);
        EXPECT_FALSE(e.message().empty());
    }
}

TEST_F(HttpClientTest, TransportFailuresAreIOErrorsWithCurlsMessageAndNumber) {
    auto refused = failureOf(client.send(HttpRequest::get("https://127.0.0.1:" + std::to_string(closedPort()) + "/")));
    EXPECT_EQ(refused.name(), HttpClient::IO_ERROR);
    EXPECT_EQ(refused.code(), 7);  // CURLE_COULDNT_CONNECT
    EXPECT_NE(refused.message().find("127.0.0.1"), std::string::npos) << refused.message();

    HttpsTestServer dropping;
    dropping.setDropConnections(true);
    auto dropped = failureOf(client.send(HttpRequest::get(dropping.url("/"))));
    EXPECT_EQ(dropped.name(), HttpClient::IO_ERROR);
    EXPECT_NE(dropped.code(), 0);
    // The server saw the request once, so a dropped connection is not tried again.
    EXPECT_EQ(dropping.requestCount(), 1u);

    // Only http and https are fetched: a file address from outside input reads nothing.
    auto local = failureOf(client.send(HttpRequest::get("file:///etc/passwd")));
    EXPECT_EQ(local.name(), HttpClient::IO_ERROR);
    EXPECT_EQ(local.code(), 1);  // CURLE_UNSUPPORTED_PROTOCOL
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOutOnTheLoopsClock) {
    HttpsTestServer server;
    server.setStall(true);
    auto p = client.send(HttpRequest::get(server.url("/slow?token=secret")));
    auto shorter = client.send(HttpRequest::get(server.url("/slower")).timeout(5000));
    // Both requests must have reached the server before the clock moves, so that the timeouts hit
    // requests that are really waiting for an answer.
    ASSERT_TRUE(loop.runUntil([&] { return server.requestCount() == 2; }));
    loop.advance(4999);
    EXPECT_TRUE(shorter.isPending());
    loop.advance(1);
    ASSERT_TRUE(shorter.isRejected());
    // 5000 ms have passed by now. With the default of 120000, advancing 114999 brings the clock to
    // 119999, one short of the limit, and the next single step reaches it.
    loop.advance(HttpClient::DEFAULT_TIMEOUT_MS - 5001);
    EXPECT_TRUE(p.isPending());
    loop.advance(1);
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().name(), HttpClient::TIMEOUT_ERROR);
    // 28 is CURLE_OPERATION_TIMEDOUT, the number curl gives its own timeouts, although this one
    // comes from the loop's clock.
    EXPECT_EQ(p.error().code(), 28);
    EXPECT_NE(p.error().message().find("120000 ms"), std::string::npos) << p.error().message();
    EXPECT_EQ(p.error().message().find("secret"), std::string::npos) << "the query is left out of the message";
    EXPECT_EQ(client.pending(), 0u);
}

TEST_F(HttpClientTest, StreamedDownloadReportsProgressAndLeavesTheBodyInATemporaryFile) {
    HttpsTestServer server;
    std::string body;
    // The pattern repeats every 26 bytes, which does not divide the 32 KB piece size: each piece
    // starts 8 letters further on, so lost or swapped pieces show up in the comparison.
    for (int i = 0; i < 300 * 1024; ++i) body += static_cast<char>('a' + i % 26);
    server.serveBytes("/asset.bin", body, 32 * 1024, std::chrono::milliseconds(5));
    testsupport::TempDir dir;
    // The test does not create the "cache" folder; the download has to.
    auto destination = dir / "cache/asset.bin";
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    auto p = client.download(HttpRequest::get(server.url("/asset.bin")), destination,
                             [&](std::uint64_t loaded, std::uint64_t total) { progress.emplace_back(loaded, total); });
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().stackTrace();
    const HttpDownload& d = p.value();
    EXPECT_EQ(d.status, 200);
    EXPECT_EQ(d.size, body.size());
    // The temporary file lies in the destination's own folder, so the rename below stays within
    // one file system. The client never makes that move; the caller does it once it accepts the
    // download.
    EXPECT_EQ(d.temporaryFile.parent_path(), destination.parent_path());
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_EQ(testsupport::readFile(d.temporaryFile), body);
    ASSERT_GE(progress.size(), 2u);
    // Pairs compare by the loaded count first, so sorted order means that progress never runs
    // backwards; equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t(body.size()), std::uint64_t(body.size())));
    std::filesystem::rename(d.temporaryFile, destination);
    EXPECT_EQ(testsupport::readFile(destination), body);
}

TEST_F(HttpClientTest, ABrokenDownloadLeavesNoFileAndTheOldCopyInPlace) {
    HttpsTestServer server;
    server.serveBrokenBody("/asset.bin", std::string(64 * 1024, 'n'), 10 * 1024);
    testsupport::TempDir dir;
    auto destination = dir / "asset.bin";
    testsupport::writeFile(destination, "old copy");
    auto e = failureOf(client.download(HttpRequest::get(server.url("/asset.bin")), destination));
    EXPECT_EQ(e.name(), HttpClient::IO_ERROR);
    EXPECT_EQ(testsupport::readFile(destination), "old copy");
    // The temporary file would lie beside the destination, so the whole folder is listed: the old
    // copy must be its only entry.
    std::vector<std::string> left;
    for (auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"asset.bin"});
}

TEST_F(HttpClientTest, ADownloadThatCannotWriteIsAFileError) {
    HttpsTestServer server;
    server.serveBytes("/a", "abc");
    testsupport::TempDir dir;
    // A plain file stands where the destination's parent folder would have to be, so neither the
    // folder nor the temporary file can be made.
    testsupport::writeFile(dir / "blocker", "a file where a folder should be");
    auto e = failureOf(client.download(HttpRequest::get(server.url("/a")), dir / "blocker/a"));
    EXPECT_EQ(e.name(), HttpClient::FILE_ERROR);
    // No request arrived, which fixes the order: the file is opened before anything is sent.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, PostFieldsAndHeadersArriveInTheOrderSent) {
    RawHttpsServer server;
    server.setResponse(200, "answer");
    auto request = HttpRequest::post(server.url("/api/stage/start"))
                       .header("PLATFORM", "2")
                       .header("HTTP_ZEMBROLA_USER_ID", "u-1")
                       .header("HTTP_ZEMBROLA_HASH", "0123abcd")
                       .header("HTTP_ZEMBROLA_ENCRYPTION_MODE", "1")
                       .form({{"t", "a b+c&d=\xC3\xA9/"}, {"api", "zembrola"}, {"empty", ""}, {"*-._", "~!"}});
    auto p = client.send(request);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().stackTrace();
    EXPECT_EQ(p.value().body, "answer");
    ASSERT_EQ(server.requestCount(), 1u);
    auto r = server.requests().front();
    EXPECT_EQ(r.requestLine, "POST /api/stage/start HTTP/1.1");
    // A space becomes "+", so a real plus must be escaped as %2B. The two UTF-8 bytes of the
    // accented letter are escaped one by one, and an empty value keeps its name and equals sign.
    EXPECT_EQ(r.body, "t=a+b%2Bc%26d%3D%C3%A9%2F&api=zembrola&empty=&*-._=%7E%21");
    EXPECT_EQ(platform::findHttpHeader(r.headers, "Content-Type"), HttpRequest::FORM_CONTENT_TYPE);
    // With an Expect header curl would hold the body back for a while, waiting for a server's
    // go-ahead.
    EXPECT_FALSE(platform::findHttpHeader(r.headers, "Expect"));
    // Curl adds headers of its own, so only those set above are picked out, in the order in which
    // they arrived.
    std::vector<std::string> ours;
    for (auto& h : r.headers)
        if (h.name == "PLATFORM" || h.name.rfind("HTTP_ZEMBROLA_", 0) == 0) ours.push_back(h.name + "=" + h.value);
    EXPECT_EQ(ours, (std::vector<std::string>{"PLATFORM=2", "HTTP_ZEMBROLA_USER_ID=u-1", "HTTP_ZEMBROLA_HASH=0123abcd",
                                              "HTTP_ZEMBROLA_ENCRYPTION_MODE=1"}));
}

TEST_F(HttpClientTest, RawBodiesAndPlainGetsGoAsBuilt) {
    RawHttpsServer server;
    // The length is given because the first byte is zero and would otherwise end the string: 3 raw
    // bytes and the 7 of " binary" make 10.
    std::string bytes("\x00\x01\xFF binary", 10);
    auto post = client.send(HttpRequest::post(server.url("/upload")).body(bytes, "application/x-test"));
    // The first request is settled before the second is sent, so the server's list has a known
    // order.
    settle(post);
    auto get = client.send(HttpRequest::get(server.url("/file?x=1")).header("X-Empty", ""));
    settle(get);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, bytes);
    EXPECT_EQ(platform::findHttpHeader(requests[0].headers, "content-type"), "application/x-test");
    EXPECT_EQ(requests[1].requestLine, "GET /file?x=1 HTTP/1.1");
    // Curl drops a header that has nothing after its colon unless it is passed in a special form,
    // so an empty value needs care to arrive at all.
    EXPECT_EQ(platform::findHttpHeader(requests[1].headers, "X-Empty"), "");
    EXPECT_EQ(requests[1].body, "");
}

TEST_F(HttpClientTest, RedirectsAreFollowedAndOnlyTheFinalAnswerCounts) {
    HttpsTestServer server;
    // The first hop carries a header and a body of its own; neither may show up in the final
    // response.
    server.get("/old", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Hop", "first");
        res.set_content("moved", "text/plain");
        res.status = 302;
        res.set_header("Location", "/new");
    });
    server.get("/new", [](const httplib::Request&, httplib::Response& res) { res.set_content("here", "text/plain"); });
    auto p = client.send(HttpRequest::get(server.url("/old")));
    settle(p);
    ASSERT_TRUE(p.isFulfilled());
    EXPECT_EQ(p.value().status, 200);
    EXPECT_EQ(p.value().body, "here");
    EXPECT_FALSE(p.value().header("X-Hop"));
}

TEST_F(HttpClientTest, CancelledRequestsSettleAsCancelledAndTheirOwnersHandlersNeverRun) {
    HttpsTestServer server;
    server.get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("late", "text/plain"); });
    server.setStall(true);
    HttpCancel sceneToken;
    std::vector<std::string> calls;
    auto a = client.send(HttpRequest::get(server.url("/")), sceneToken);
    // The handlers are bound to the same token as the request, so after the cancel neither the
    // answer nor the failure handler may run, although the promise itself is rejected.
    a.bind(sceneToken).done([&](const HttpResponse&) { calls.push_back("answer"); },
                            [&](const Error&) { calls.push_back("failure"); });
    testsupport::TempDir dir;
    auto b = client.download(HttpRequest::get(server.url("/")), dir / "f", {}, sceneToken);
    // Waiting for both requests to arrive makes sure the cancel meets transfers in flight and not
    // ones still to be started.
    ASSERT_TRUE(loop.runUntil([&] { return server.requestCount() == 2; }));
    sceneToken.cancel();
    EXPECT_EQ(client.pending(), 0u) << "dropped at once, not at the next poll";
    loop.drain();
    for (const Error& e : {a.error(), b.error()}) EXPECT_EQ(e.name(), platform::CancelToken::CANCELLED);
    server.setStall(false);
    auto c = client.send(HttpRequest::get(server.url("/")));
    settle(c);
    // Going well past the default timeout would set off any timer that the cancelled or finished
    // requests had left behind.
    loop.advance(HttpClient::DEFAULT_TIMEOUT_MS * 2);
    EXPECT_TRUE(c.isFulfilled());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(loop.uncaughtErrorCount(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the cancelled download's file is removed";
    // A request given a token that is already cancelled is never sent.
    auto d = client.send(HttpRequest::get(server.url("/")), sceneToken);
    loop.drain();
    EXPECT_TRUE(d.isRejected());
    // Two cancelled requests and the one that was answered make 3; the request with the used token
    // adds none.
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(HttpClientTest, AClientDestroyedWithRequestsInFlightSettlesThemAsCancelled) {
    HttpsTestServer server;
    server.setStall(true);
    Promise<HttpResponse> p;
    {
        // The inner scope destroys this client while its request is stalled. The promise is
        // declared outside and outlives it, and the drain afterwards runs whatever the destructor
        // left for a later turn.
        HttpClient shortLived(loop, trusting());
        p = shortLived.send(HttpRequest::get(server.url("/")));
        ASSERT_TRUE(loop.runUntil([&] { return server.requestCount() == 1; }));
    }
    loop.drain();
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().name(), platform::CancelToken::CANCELLED);
}

TEST_F(HttpClientTest, RedirectsStopAtTheLimitAndAnHttpsRequestIsNeverLedToPlainHttp) {
    HttpsTestServer server;
    HttpsTestServer elsewhere;
    // Each /hop/n redirects to n-1 and /hop/0 answers, so reaching the end from n takes n
    // redirects and n+1 requests.
    server.get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        int n = std::stoi(req.matches[1]);
        if (n == 0) {
            res.set_content("arrived", "text/plain");
            return;
        }
        res.status = 302;
        res.set_header("Location", "/hop/" + std::to_string(n - 1));
    });
    // The address is plain http on a port that is really open, so the zero count at the end shows
    // that the redirect was refused before any request was made there.
    const std::string plain = "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/";
    server.get("/downgrade", [plain](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", plain);
    });
    struct Case {
        std::string path;
        bool arrives;
        int code;
        std::size_t requests;  // on `server`, the first request included
    };
    const long limit = HttpClient::MAX_REDIRECTS;
    // Both hop rows cost the same number of requests. With a limit of 5, say, /hop/5 arrives on
    // its sixth request, while /hop/6 also makes six and fails because the sixth answer is yet
    // another redirect.
    const std::vector<Case> cases = {
        {"/hop/" + std::to_string(limit), true, 0, static_cast<std::size_t>(limit) + 1},
        {"/hop/" + std::to_string(limit + 1), false, 47 /* CURLE_TOO_MANY_REDIRECTS */, static_cast<std::size_t>(limit) + 1},
        {"/downgrade", false, 1 /* CURLE_UNSUPPORTED_PROTOCOL */, 1},
    };
    std::size_t before = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto p = client.send(HttpRequest::get(server.url(c.path)));
        settle(p);
        if (c.arrives) {
            ASSERT_TRUE(p.isFulfilled());
            EXPECT_EQ(p.value().body, "arrived");
        } else {
            ASSERT_TRUE(p.isRejected());
            EXPECT_EQ(p.error().name(), HttpClient::IO_ERROR);
            EXPECT_EQ(p.error().code(), c.code);
        }
        // The server counts over all the cases, so the count from before this case is taken off.
        EXPECT_EQ(server.requestCount() - before, c.requests);
        before = server.requestCount();
    }
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

TEST_F(HttpClientTest, ABodyPastItsCapStopsTheTransferWithOrWithoutAnAnnouncedLength) {
    HttpsTestServer server;
    const std::size_t size = 512 * 1024;
    const std::uint64_t cap = 32 * 1024;
    server.serveBytes("/announced", std::string(size, 'a'), 16 * 1024);
    server.get("/unannounced", [size](const httplib::Request&, httplib::Response& res) {
        // No length is announced here, so the client can find out only by counting as it receives.
        // The counter belongs to this lambda, which is made anew for each request, so every
        // response starts at zero and sends 32 pieces of 16 KB.
        res.set_chunked_content_provider("application/octet-stream", [size, sent = std::size_t{0}](
                                                                         std::size_t, httplib::DataSink& sink) mutable {
            if (sent >= size) {
                sink.done();
                return true;
            }
            std::string piece(16 * 1024, 'b');
            sent += piece.size();
            return sink.write(piece.data(), piece.size());
        });
    });
    for (const char* path : {"/announced", "/unannounced"}) {
        SCOPED_TRACE(path);
        testsupport::TempDir dir;
        std::uint64_t seen = 0;
        auto p = client.download(HttpRequest::get(server.url(path)).maxBodyBytes(cap), dir / "picture",
                                 [&](std::uint64_t loaded, std::uint64_t) { seen = std::max(seen, loaded); });
        Error e = failureOf(p);
        EXPECT_EQ(e.name(), HttpClient::IO_ERROR);
        EXPECT_EQ(e.code(), 63 /* CURLE_FILESIZE_EXCEEDED */);
        // The bound is 256 KB and not the 32 KB cap itself, which leaves room for data handed over
        // in one go before the transfer stops.
        EXPECT_LT(seen, size / 2) << "the transfer went on past the cap";
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
        // The same cap must hold for a body kept in memory, which takes another path than the
        // download.
        auto inMemory = client.send(HttpRequest::get(server.url(path)).maxBodyBytes(cap));
        EXPECT_EQ(failureOf(inMemory).code(), 63);
    }
    // A body of exactly the cap's size is accepted; the limit is inclusive.
    auto fits = client.send(HttpRequest::get(server.url("/announced")).maxBodyBytes(size));
    settle(fits);
    ASSERT_TRUE(fits.isFulfilled());
    EXPECT_EQ(fits.value().body.size(), size);
}

TEST_F(HttpClientTest, AnOptionCurlRefusesIsAClearErrorAndNothingIsSent) {
    HttpsTestServer server;
    server.get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    // curl refuses texts longer than 8 MB for any option.
    const std::string huge(9 * 1024 * 1024, 'x');
    HttpClient::Options withHugeAgent = trusting();
    withHugeAgent.userAgent = huge;
    HttpClient refusingAgent(loop, withHugeAgent);
    testsupport::TempDir dir;
    // Each case is paired with the name of the curl option that is refused, which the error
    // message must contain. The second needs its own client because the user agent belongs to the
    // client's options.
    std::vector<std::pair<std::string, Promise<HttpDownload>>> cases;
    cases.emplace_back("CURLOPT_URL", client.download(HttpRequest::get(server.url("/?" + huge)), dir / "a"));
    cases.emplace_back("CURLOPT_USERAGENT", refusingAgent.download(HttpRequest::get(server.url("/")), dir / "b"));
    for (auto& [option, p] : cases) {
        SCOPED_TRACE(option);
        // Draining the loop is enough, with no waiting for the network, because the failure arises
        // before the transfer begins.
        loop.drain();
        ASSERT_TRUE(p.isRejected());
        EXPECT_EQ(p.error().name(), HttpClient::IO_ERROR);
        EXPECT_NE(p.error().message().find(option), std::string::npos) << p.error().message();
    }
    EXPECT_EQ(client.pending() + refusingAgent.pending(), 0u);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(HttpRequest, HeadersThatCouldSmuggleLinesAreRefused) {
    auto r = HttpRequest::get("https://127.0.0.1/");
    // The line break would end this header and turn the rest of the value into a second one.
    EXPECT_THROW(r.header("X-Id", "1\r\nX-Admin: yes"), std::invalid_argument);
    EXPECT_THROW(r.header("X-Id\n", "1"), std::invalid_argument);
    EXPECT_THROW(r.header("Bad: name", "1"), std::invalid_argument);
    EXPECT_THROW(r.header("", "1"), std::invalid_argument);
    // The explicit length keeps the zero byte in the value; a plain literal would arrive as just
    // "a".
    EXPECT_THROW(r.header("X", std::string("a\0b", 3)), std::invalid_argument);
    // The refused calls left nothing behind: the request is as it was before them.
    EXPECT_TRUE(r.headers().empty());
}

TEST(HttpRequest, FormEncodingKeepsOrderAndEscapesAllButTheSafeCharacters) {
    EXPECT_EQ(HttpRequest::encodeForm({}), "");
    // Fields are neither sorted nor merged, so the repeated "b" is sent twice, in its own places.
    EXPECT_EQ(HttpRequest::encodeForm({{"b", "2"}, {"a", "1"}, {"b", "3"}}), "b=2&a=1&b=3");
    EXPECT_EQ(HttpRequest::encodeFormComponent("AZaz09*-._"), "AZaz09*-._");
    // The tilde is escaped here, although ordinary URL escaping leaves it alone; form encoding
    // keeps only letters, digits and the four marks tested above.
    EXPECT_EQ(HttpRequest::encodeFormComponent(" +&=%/?#~"), "+%2B%26%3D%25%2F%3F%23%7E");
    EXPECT_EQ(HttpRequest::encodeFormComponent("\xE3\x81\x82"), "%E3%81%82");
}
