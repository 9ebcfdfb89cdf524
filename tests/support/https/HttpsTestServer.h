// HttpsTestServer: a real HTTPS server on 127.0.0.1 for tests (cpp-httplib's SSLServer on its own
// thread), on a free port, with a certificate from TestCertificates. Tests register routes with
// httplib handlers, make the client trust TestCertificates::shared().trusted().caFile, and wait
// for answers with loop.runUntil(...). Game-server and asset-server fakes are built on it.
//
// Switches for failures:
// - setStall(true): every request is received and recorded, then held unanswered until the stall
//   is lifted or the server goes away (time-out tests).
// - setDropConnections(true): every request is recorded, then its connection is closed with no
//   answer (I/O failure tests).
// - Certificate::Untrusted / WrongHost at construction: the server shows a certificate the
//   client must refuse.
// - serveBrokenBody(): a route that sends a part of its body and then closes the connection.
//
// Every request that arrives is recorded (method, target, headers, body) before routing, also
// when stalled or dropped. httplib keeps headers sorted by name, not in arrival order; tests of
// header order use RawHttpsServer. Handlers run on the server's threads: they must not touch the
// test's EventLoop or anything else of the test thread without a lock.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/HttpHeader.h"

namespace testsupport {

class HttpsTestServer {
public:
    enum class Certificate { Trusted, Untrusted, WrongHost };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    struct Received {
        std::string method;
        std::string target;  // path and query as sent
        std::vector<platform::HttpHeader> headers;  // sorted by name (httplib's order)
        std::string body;
    };

    explicit HttpsTestServer(Certificate certificate = Certificate::Trusted);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int port() const { return port_; }
    // "https://127.0.0.1:<port>" followed by path (which starts with "/").
    std::string url(const std::string& path = "/") const;
    // The CA file a client must trust to accept this server (the trusted CA).
    static std::string trustedCaFile();

    // Routes; patterns are httplib's regular expressions. Register before requests arrive.
    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    // GET path answers 200 with body, sent in pieces of `chunk` bytes with `pause` between them
    // (progress tests: a loopback answer otherwise arrives within one poll).
    void serveBytes(const std::string& path, std::string body, std::size_t chunk = 16 * 1024,
                    std::chrono::milliseconds pause = std::chrono::milliseconds(0),
                    std::string contentType = "application/octet-stream");
    // GET path announces body.size() bytes, sends the first `cut` of them and closes.
    void serveBrokenBody(const std::string& path, std::string body, std::size_t cut);

    void setStall(bool on);
    void setDropConnections(bool on);

    std::size_t requestCount() const;
    std::vector<Received> received() const;

private:
    httplib::Server::HandlerResponse beforeRouting(const httplib::Request& req);

    httplib::SSLServer server_;
    int port_ = -1;
    std::thread thread_;
    std::atomic<bool> listenReturned_{false};
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stall_ = false;
    bool drop_ = false;
    bool stopping_ = false;
    std::vector<Received> received_;
};

}  // namespace testsupport
