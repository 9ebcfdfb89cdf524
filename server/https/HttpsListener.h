// HttpsListener: a small HTTPS/1.1 server on 127.0.0.1 only. Each connection carries one request,
// read exactly as it arrived (request line, header lines in their order, body), and one reply,
// after which the connection is closed. Connections are served one after another on the
// listener's own thread, so whatever the responder touches is touched by that thread alone.
//
// The local game server answers through it, and tests use it for what goes on the wire (header
// order, form field order, exact bytes) and for answers that never come.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/HttpHeader.h"

namespace rabbitserver {

class HttpsListener {
public:
    struct Request {
        std::string requestLine;                    // "POST /path HTTP/1.1"
        std::vector<platform::HttpHeader> headers;  // in arrival order, as written
        std::string body;
        std::string peer;  // the client's address ("127.0.0.1")

        std::string method() const;
        // The request target as sent ("/api/game/signup", "/assets/x?y").
        std::string target() const;
    };

    // A reply made for one request (see setResponder).
    struct Reply {
        enum class Action {
            Answer,  // status, headers and body, then the connection is closed
            Close,   // the connection is closed with no answer
            Hold,    // no answer and the connection held open until the listener goes away
        };
        Action action = Action::Answer;
        int status = 200;
        std::string body;
        std::vector<platform::HttpHeader> headers;
    };
    using Responder = std::function<Reply(const Request&)>;

    // Listens on 127.0.0.1:`port` (0: a free port) with the certificate and key of the PEM files.
    // Throws std::runtime_error when the certificate cannot be loaded or the port is taken.
    HttpsListener(const std::filesystem::path& certFile, const std::filesystem::path& keyFile, int port = 0);
    virtual ~HttpsListener();
    HttpsListener(const HttpsListener&) = delete;
    HttpsListener& operator=(const HttpsListener&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;

    // The answer to every request while no responder is set (default: 200 with an empty body).
    void setResponse(int status, std::string body, std::vector<platform::HttpHeader> headers = {});
    // Replies to each request with what the responder makes of it. It runs on the listener's
    // thread, after the request was recorded. Set it before requests arrive.
    void setResponder(Responder responder);

    // Requests are kept for tests unless switched off (a long-running server keeps none).
    void setRecording(bool on);
    std::size_t requestCount() const;
    std::vector<Request> requests() const;

    // The reason phrase written after a status code.
    static const char* reasonPhrase(int status);

private:
    void run();
    void serve(int socket, const std::string& peer);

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
    bool recording_ = true;
    std::size_t count_ = 0;
    std::vector<Request> requests_;
};

}  // namespace rabbitserver
