// The listener under clients that are slow, silent or oversized: none of them holds another
// client, a request must arrive whole within its deadline however it trickles, and the header,
// body and keep-alive limits hold. Waits on sockets are bounded by what the server does, never by
// a fixed pause that a loaded machine could outlast.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "server/https/HttpsListener.h"
#include "support/https/RawTlsClient.h"
#include "support/https/TestCertificates.h"

namespace {

using rabbitserver::HttpsListener;
using testsupport::RawTlsClient;

// Long enough that nothing is cut while a test runs on the slowest machine.
HttpsListener::Limits patient() {
    HttpsListener::Limits l;
    l.requestDeadline = std::chrono::minutes(5);
    l.idleSeconds = 300;
    return l;
}

class HttpsListenerTest : public ::testing::Test {
protected:
    void start(HttpsListener::Limits limits) {
        const auto& set = testsupport::TestCertificates::shared().trusted();
        server = std::make_unique<HttpsListener>(set.certFile, set.keyFile, 0, limits);
        server->setResponder([](const HttpsListener::Request& r) {
            HttpsListener::Reply reply;
            reply.body = r.target() + "|" + std::to_string(r.body.size());
            return reply;
        });
    }
    platform::HttpResponse call(platform::HttpRequest request) {
        auto p = client.send(request);
        EXPECT_TRUE(loop.runUntil([&] { return !p.isPending(); }));
        if (!p.isFulfilled()) {
            ADD_FAILURE() << "the call failed: " << (p.isRejected() ? p.error().message() : "pending");
            return {};
        }
        return p.value();
    }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::HttpClient client{loop,
                                platform::HttpClient::Options{.caFile = testsupport::TestCertificates::shared().trusted().caFile}};
    std::unique_ptr<HttpsListener> server;
};

}  // namespace

TEST_F(HttpsListenerTest, SlowSilentAndOversizedClientsHoldNoOtherClient) {
    start(patient());
    // Ten connections that say nothing, one that stops in its TLS hello, one that stops in its
    // request line after the handshake.
    std::vector<std::unique_ptr<RawTlsClient>> idle;
    for (int i = 0; i < 10; ++i) idle.push_back(std::make_unique<RawTlsClient>(server->port()));
    RawTlsClient hello(server->port());
    // A handshake record header announcing 512 bytes, of which one more comes each round.
    ASSERT_TRUE(hello.sendPlain(std::string("\x16\x03\x01\x02\x00", 5)));
    RawTlsClient trickle(server->port());
    ASSERT_TRUE(trickle.handshake());
    const std::string request = "POST /slow HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\n\r\nbody";
    std::size_t trickled = 0;
    // A 17 MB header without end, written on its own thread while the others are served.
    std::atomic<std::size_t> hugeSent{0};
    std::atomic<bool> hugeDone{false};
    std::jthread huge([&] {
        RawTlsClient c(server->port());
        if (c.handshake()) {
            std::size_t sent = 0;
            c.send("GET /huge HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Huge: " + std::string(17 * 1024 * 1024, 'a'), &sent);
            hugeSent = sent;
        }
        hugeDone = true;
    });

    // The slow client sends a byte more between each of the other client's calls.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(trickle.send(request.substr(trickled++, 1)));
        ASSERT_TRUE(hello.sendPlain(std::string(1, '\0')));
        platform::HttpResponse r = call(platform::HttpRequest::post(server->url("/call/" + std::to_string(i))).body("abc", "text/plain"));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "/call/" + std::to_string(i) + "|3");
    }
    // All of them were still open while the calls were answered.
    EXPECT_FALSE(trickle.closedByServer());
    EXPECT_FALSE(hello.closedByServer());
    for (const auto& c : idle) EXPECT_FALSE(c->closedByServer());
    huge.join();
    EXPECT_TRUE(hugeDone);
    EXPECT_LT(hugeSent.load(), 17u * 1024 * 1024) << "the endless header was refused before it all arrived";
    EXPECT_EQ(server->requestCount(), 8u) << "only whole requests reach the responder";

    // The slow request, once whole, is answered like any other.
    ASSERT_TRUE(trickle.send(request.substr(trickled)));
    auto answer = trickle.readAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->rfind("HTTP/1.1 200", 0), 0u) << *answer;
    EXPECT_NE(answer->find("/slow|4"), std::string::npos) << *answer;
}

TEST_F(HttpsListenerTest, ARequestThatTricklesIsCutAtItsDeadlineThoughEachByteComesInTime) {
    HttpsListener::Limits limits = patient();
    limits.requestDeadline = std::chrono::milliseconds(300);
    start(limits);
    struct Case {
        const char* name;
        bool handshake;  // past TLS, in its request; or still in its hello
    };
    for (const Case c : {Case{"in the request", true}, Case{"in the TLS hello", false}}) {
        SCOPED_TRACE(c.name);
        RawTlsClient slow(server->port());
        if (c.handshake) {
            ASSERT_TRUE(slow.handshake());
        }
        // A byte at a time, each long before the idle time (minutes) runs out: only the deadline
        // for the whole request can end it. Bounded by a count, not by a clock.
        bool closed = false;
        for (int i = 0; i < 6000 && !closed; ++i) {
            const std::string byte = c.handshake ? "X" : std::string(1, '\0');
            if (!(c.handshake ? slow.send(byte) : slow.sendPlain(i == 0 ? std::string("\x16\x03\x01\x40\x00", 5) : byte))) break;
            closed = slow.waitClosed(0) || (i % 10 == 9 && slow.waitClosed(1));
        }
        EXPECT_TRUE(closed || slow.closedByServer() || slow.waitClosed(60)) << "the server closed the connection";
    }
    EXPECT_EQ(server->requestCount(), 0u);
    EXPECT_EQ(call(platform::HttpRequest::get(server->url("/after"))).status, 200) << "and serves on";
}

TEST_F(HttpsListenerTest, HeadBodyAndKeepAliveLimits) {
    HttpsListener::Limits limits = patient();
    limits.bodyBytes = 1000;
    limits.requestsPerConnection = 2;
    start(limits);
    struct Case {
        const char* name;
        platform::HttpRequest request;
        int status;
    };
    const std::vector<Case> cases = {
        {"a body at the limit", platform::HttpRequest::post(server->url("/a")).body(std::string(1000, 'b'), "text/plain"), 200},
        {"a body past the limit", platform::HttpRequest::post(server->url("/b")).body(std::string(1001, 'b'), "text/plain"), 413},
        {"a head past the limit", platform::HttpRequest::get(server->url("/c")).header("X-Long", std::string(40 * 1024, 'h')), 431},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.request).status, c.status);
    }
    EXPECT_EQ(server->requestCount(), 1u) << "refused requests never reach the responder";

    RawTlsClient kept(server->port());
    ASSERT_TRUE(kept.handshake());
    const std::string get = "GET /k HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_TRUE(kept.send(get));
    auto first = kept.readAnswer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->find("Connection: close"), std::string::npos) << *first;
    ASSERT_TRUE(kept.send(get));
    auto second = kept.readAnswer();
    ASSERT_TRUE(second);
    EXPECT_NE(second->find("Connection: close"), std::string::npos) << "the last request the connection may carry";
    EXPECT_TRUE(kept.waitClosed(60));
}

TEST_F(HttpsListenerTest, HeadersArriveInTheirOrderAndTheTargetAsSent) {
    start(patient());
    RawTlsClient c(server->port());
    ASSERT_TRUE(c.handshake());
    ASSERT_TRUE(c.send("POST /api/x%2Fy?b=2&a=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nZ-Last: 1\r\nA-First: 2\r\n"
                       "M-Middle:  3 \r\nA-First: again\r\nContent-Length: 2\r\n\r\nok"));
    ASSERT_TRUE(c.readAnswer());
    ASSERT_EQ(server->requests().size(), 1u);
    const auto r = server->requests().front();
    EXPECT_EQ(r.requestLine, "POST /api/x%2Fy?b=2&a=1 HTTP/1.1");
    std::vector<std::string> seen;
    for (const auto& h : r.headers) seen.push_back(h.name + "=" + h.value);
    EXPECT_EQ(seen, (std::vector<std::string>{"Host=127.0.0.1", "Z-Last=1", "A-First=2", "M-Middle=3", "A-First=again",
                                              "Content-Length=2"}));
    EXPECT_EQ(r.body, "ok");
    EXPECT_EQ(r.peer, "127.0.0.1");
}

TEST_F(HttpsListenerTest, FinishingInFlightWaitsForTheRequestUnderWayAndAnswersIt) {
    start(patient());
    RawTlsClient c(server->port());
    ASSERT_TRUE(c.handshake());
    ASSERT_TRUE(c.send("POST /late HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\n\r\nha"));
    std::atomic<bool> finished{false};
    std::jthread stopper([&] {
        server->finishInFlight();
        finished = true;
    });
    // The request under way keeps the server from finishing until it is whole and answered.
    ASSERT_TRUE(c.send("lf"));
    auto answer = c.readAnswer();
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->find("/late|4"), std::string::npos) << *answer;
    stopper.join();
    EXPECT_TRUE(finished);
}

TEST_F(HttpsListenerTest, AConnectionPastTheLimitWaitsForAFreeSlot) {
    HttpsListener::Limits limits = patient();
    limits.workers = 1;
    limits.connections = 3;
    start(limits);
    auto openComesTo = [&](std::size_t n) {
        // Bounded by the server taking or dropping a connection at its next turn.
        for (int i = 0; i < 6000 && server->openConnections() != n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return server->openConnections() == n;
    };
    std::vector<std::unique_ptr<RawTlsClient>> held;
    for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawTlsClient>(server->port()));
    ASSERT_TRUE(openComesTo(3));
    // The fourth waits unaccepted while every slot is taken, and is served once two are given up.
    std::atomic<bool> shaken{false};
    std::jthread extra([&] {
        RawTlsClient c(server->port());
        shaken = c.handshake();
    });
    EXPECT_EQ(server->openConnections(), 3u);
    EXPECT_FALSE(shaken);
    held.pop_back();
    held.pop_back();
    extra.join();
    EXPECT_TRUE(shaken);
    EXPECT_EQ(call(platform::HttpRequest::get(server->url("/free"))).status, 200);
    for (const auto& c : held) EXPECT_FALSE(c->closedByServer());
}
