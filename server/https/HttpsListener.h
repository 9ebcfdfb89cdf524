// HttpsListener: an HTTPS/1.1 server on 127.0.0.1 only, on libmicrohttpd (GnuTLS). Each request is
// handed over exactly as it arrived (request line with the target as sent, header lines in their
// order, body) once it is whole, and answered with one reply; connections may carry several
// requests (keep-alive) up to a limit.
//
// Connections are read and written by a few worker threads that wait on all of them at once, so
// a client that sends slowly, or nothing, costs a connection slot but never a worker: the others
// go on being answered. Every request must arrive whole (headers and body) within a deadline
// counted from the connection's start or from the previous answer, whatever its pace; a
// connection silent for the idle time is closed; the header block, the body and the number of
// open connections are bounded.
//
// The responder may run on several workers at once: what it shares it must lock. A test server
// that wants one request at a time locks around its own work.
//
// The local game server answers through it, and tests use it for what goes on the wire (header
// order, form field order, exact bytes) and for answers that never come.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/HttpHeader.h"

struct MHD_Daemon;
struct MHD_Connection;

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
            Answer,  // status, headers and body
            // The connection is closed with no usable answer: its head and one byte of a longer
            // body, so that no client takes it for a stale keep-alive connection and resends.
            Close,
            Hold,    // no answer and the connection held open until the listener goes away
        };
        Action action = Action::Answer;
        int status = 200;
        std::string body;
        std::vector<platform::HttpHeader> headers;
    };
    using Responder = std::function<Reply(const Request&)>;

    // What one client may take of the server.
    struct Limits {
        // Threads that read, answer and run the responder.
        unsigned workers = 4;
        // Open connections at once (shared out among the workers); more wait unaccepted in the
        // system's queue until one closes.
        unsigned connections = 256;
        // A request must have arrived whole this long after its connection opened or its
        // connection's previous answer went out; otherwise the connection is closed unanswered.
        std::chrono::milliseconds requestDeadline{10'000};
        // A connection that sends and takes nothing for this long is closed (seconds).
        unsigned idleSeconds = 5;
        // The request line and headers together; a longer head is refused (431) unread.
        std::size_t headerBytes = 32 * 1024;
        // A longer body is refused (413).
        std::size_t bodyBytes = 16 * 1024 * 1024;
        // Requests one connection may carry; the last answer says "Connection: close".
        unsigned requestsPerConnection = 100;
    };

    // Listens on 127.0.0.1:`port` (0: a free port) with the certificate and key of the PEM files.
    // Throws std::runtime_error when the certificate cannot be read or the server cannot start
    // (the port is taken, the certificate does not load).
    HttpsListener(const std::filesystem::path& certFile, const std::filesystem::path& keyFile, int port = 0);
    HttpsListener(const std::filesystem::path& certFile, const std::filesystem::path& keyFile, int port, Limits limits);
    // Closes every connection at once, answered or not (see finishInFlight for a gentle end).
    virtual ~HttpsListener();
    HttpsListener(const HttpsListener&) = delete;
    HttpsListener& operator=(const HttpsListener&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    const Limits& limits() const { return limits_; }

    // The answer to every request while no responder is set (default: 200 with an empty body).
    void setResponse(int status, std::string body, std::vector<platform::HttpHeader> headers = {});
    // Replies to each request with what the responder makes of it. It runs on a worker, after the
    // request was recorded. Set it before requests arrive.
    void setResponder(Responder responder);

    // Requests are kept for tests unless switched off (a long-running server keeps none).
    void setRecording(bool on);
    std::size_t requestCount() const;
    std::vector<Request> requests() const;

    // Takes no more connections and returns once every request under way has been answered or
    // cut by its deadline; connections waiting between requests and held ones are not waited for.
    void finishInFlight();
    // Connections open now (tests).
    std::size_t openConnections() const;

private:
    struct Connection;
    struct Exchange;
    // libmicrohttpd's callbacks, and what they do with the listener.
    struct Callbacks;

    void start(const std::filesystem::path& certFile, const std::filesystem::path& keyFile, int port);
    void reap();
    bool busy() const;

    Limits limits_;
    std::string cert_;
    std::string key_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = -1;
    int quiescedSocket_ = -1;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool draining_ = false;
    std::map<MHD_Connection*, Connection*> connections_;
    std::thread reaper_;

    int status_ = 200;
    std::string body_;
    std::vector<platform::HttpHeader> headers_;
    Responder responder_;
    bool recording_ = true;
    std::size_t count_ = 0;
    std::vector<Request> requests_;
};

}  // namespace rabbitserver
