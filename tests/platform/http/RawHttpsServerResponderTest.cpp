/*
 * Checks the test HTTPS server's responder, a callback that makes the reply for each request, by
 * sending requests to it through HttpClient. Each test sends, runs the event loop until the
 * promise is settled, and then looks at the outcome. The loop's clock is manual, so a time-out is
 * reached by advancing it and not by waiting.
 */
#include <gtest/gtest.h>

#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "support/https/RawHttpsServer.h"

namespace platform {
namespace {

using testsupport::RawHttpsServer;

class RawHttpsServerResponder : public testing::Test {
protected:
    // Waits for either outcome, so the caller still has to check which one it was. A failed ASSERT
    // leaves only this helper; the test itself goes on.
    template <class T> void settle(const Promise<T>& p) {
        ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); }));
    }
    EventLoop loop{EventLoop::ClockMode::Manual};
    RawHttpsServer server;
    // The client is given the CA file of the test certificates to check the server against. It is
    // declared after the loop it uses, and so is destroyed before it.
    HttpClient client{loop, HttpClient::Options{.caFile = testsupport::TestCertificates::shared().trusted().caFile}};
};

TEST_F(RawHttpsServerResponder, EachRequestGetsTheReplyMadeForIt) {
    server.setResponder([](const RawHttpsServer::Request& r) {
        RawHttpsServer::Reply reply;
        reply.status = r.requestLine.find("/missing") != std::string::npos ? 404 : 200;
        // Echoing the request line and body shows that the reply was made from this very request.
        reply.body = r.requestLine + "|" + r.body;
        reply.headers = {{"X-Seen", std::to_string(r.headers.size())}};
        return reply;
    });
    auto a = client.send(HttpRequest::post(server.url("/one")).body("abc", "text/plain"));
    settle(a);
    ASSERT_TRUE(a.isFulfilled());
    EXPECT_EQ(a.value().status, 200);
    EXPECT_EQ(a.value().body, "POST /one HTTP/1.1|abc");
    EXPECT_TRUE(a.value().header("X-Seen"));
    auto b = client.send(HttpRequest::get(server.url("/missing")));
    settle(b);
    ASSERT_TRUE(b.isFulfilled());
    EXPECT_EQ(b.value().status, 404);
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(RawHttpsServerResponder, CloseDropsTheConnectionAndHoldNeverAnswers) {
    server.setResponder([](const RawHttpsServer::Request& r) {
        RawHttpsServer::Reply reply;
        reply.action = r.requestLine.find("/close") != std::string::npos ? RawHttpsServer::Reply::Action::Close
                                                                          : RawHttpsServer::Reply::Action::Hold;
        return reply;
    });
    auto closed = client.send(HttpRequest::get(server.url("/close")));
    settle(closed);
    ASSERT_TRUE(closed.isRejected());
    EXPECT_EQ(closed.error().name(), HttpClient::IO_ERROR);

    auto held = client.send(HttpRequest::get(server.url("/hold")).timeout(500));
    // Time moves only once the server has counted the request, so what runs out is the wait for an
    // answer and not the connecting.
    ASSERT_TRUE(loop.runUntil([&] { return server.requestCount() == 2; }));
    // With a limit of 500, the promise is still pending at 499 and the next millisecond ends it.
    loop.advance(499);
    EXPECT_TRUE(held.isPending());
    loop.advance(1);
    settle(held);
    ASSERT_TRUE(held.isRejected());
    EXPECT_EQ(held.error().name(), HttpClient::TIMEOUT_ERROR);
}

}  // namespace
}  // namespace platform
