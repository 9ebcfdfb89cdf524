// A loopback server whose client hung up writes into a closed connection: that is an error for the
// server's thread, never the end of the test process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "support/https/HttpsTestServer.h"
#include "support/https/RawHttpsServer.h"

namespace platform {
namespace {

// What the server's TLS layer does when the peer is gone: a plain write into a closed channel.
int errnoOfAWriteToAClosedPipe() {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    ::close(fds[0]);
    const char byte = 'x';
    const int e = ::write(fds[1], &byte, 1) < 0 ? errno : 0;
    ::close(fds[1]);
    return e;
}

class LoopbackServerBrokenPipe : public testing::Test {
protected:
    void send(const std::string& url) {
        auto p = client.send(HttpRequest::get(url));
        ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); }));
        ASSERT_TRUE(p.isFulfilled());
    }
    EventLoop loop{EventLoop::ClockMode::Manual};
    HttpClient client{loop, HttpClient::Options{.caFile = testsupport::TestCertificates::shared().trusted().caFile}};
    std::atomic<int> seen{-1};
};

// httplib's server ignores SIGPIPE for the whole process when it is made; this holds it to that.
TEST_F(LoopbackServerBrokenPipe, TheHttplibServersWorkersGetAnErrorInsteadOfTheSignal) {
    testsupport::HttpsTestServer server;
    server.get("/w", [this](const httplib::Request&, httplib::Response& res) {
        seen = errnoOfAWriteToAClosedPipe();
        res.set_content("ok", "text/plain");
    });
    send(server.url("/w"));
    EXPECT_EQ(seen.load(), EPIPE);
}

TEST_F(LoopbackServerBrokenPipe, TheRawServersThreadGetsAnErrorInsteadOfTheSignal) {
    testsupport::RawHttpsServer server;
    server.setResponder([this](const testsupport::RawHttpsServer::Request&) {
        seen = errnoOfAWriteToAClosedPipe();
        return testsupport::RawHttpsServer::Reply{};
    });
    send(server.url("/w"));
    EXPECT_EQ(seen.load(), EPIPE);
}

}  // namespace
}  // namespace platform
