// RawHttpsServer: a minimal HTTPS server on 127.0.0.1 that records each request exactly as it
// arrived (request line, header lines in their order, body) and answers every one with the same
// canned response, then closes the connection. For tests of what goes on the wire: header order,
// form field order, exact bytes. One connection at a time, on its own thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/HttpHeader.h"
#include "support/https/TestCertificates.h"

namespace testsupport {

class RawHttpsServer {
public:
    struct Request {
        std::string requestLine;                    // "POST /path HTTP/1.1"
        std::vector<platform::HttpHeader> headers;  // in arrival order, as written
        std::string body;
    };

    explicit RawHttpsServer(const CertificateSet& certificates = TestCertificates::shared().trusted());
    ~RawHttpsServer();
    RawHttpsServer(const RawHttpsServer&) = delete;
    RawHttpsServer& operator=(const RawHttpsServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;

    // The answer to every request (default: 200 with an empty body).
    void setResponse(int status, std::string body, std::vector<platform::HttpHeader> headers = {});

    // A reply made for one request (see setResponder).
    struct Reply {
        enum class Action {
            Answer,  // status, headers and body, then the connection is closed
            Close,   // the connection is closed with no answer
            Hold,    // no answer and the connection held open until the server goes away
        };
        Action action = Action::Answer;
        int status = 200;
        std::string body;
        std::vector<platform::HttpHeader> headers;
    };
    using Responder = std::function<Reply(const Request&)>;
    // Replies to each request with what the responder makes of it, in place of the canned
    // response (servers that speak a protocol). It runs on the server's thread, after the request
    // was recorded. Set it before requests arrive.
    void setResponder(Responder responder);

    std::size_t requestCount() const;
    std::vector<Request> requests() const;

private:
    void run();
    void serve(int socket);

    void* context_ = nullptr;  // SSL_CTX
    int listener_ = -1;
    int port_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    int status_ = 200;
    std::string body_;
    std::vector<platform::HttpHeader> headers_;
    Responder responder_;
    std::vector<Request> requests_;
};

}  // namespace testsupport
