#include "server/https/HttpsListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "platform/runtime/BrokenPipes.h"

namespace rabbitserver {

namespace {
// The accept loop looks at the stop flag this often.
constexpr int ACCEPT_POLL_MS = 20;
// A client that stops sending mid-request does not hold the server longer than this.
constexpr int READ_TIMEOUT_S = 5;
// A peer that stops reading an answer does not hold the server longer than this.
constexpr int WRITE_TIMEOUT_S = 30;
// Requests larger than this are refused (the game sends small ones).
constexpr std::size_t MAX_REQUEST_BYTES = 16 * 1024 * 1024;

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}
// The request line and the header lines, in order.
HttpsListener::Request parseHead(const std::string& head) {
    HttpsListener::Request r;
    std::size_t start = 0;
    bool first = true;
    while (start < head.size()) {
        auto end = head.find("\r\n", start);
        std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (first) {
            r.requestLine = line;
            first = false;
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            r.headers.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
        }
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return r;
}
}  // namespace

HttpsListener::HttpsListener(const std::filesystem::path& certFile, const std::filesystem::path& keyFile, int port) {
    if (port < 0 || port > 65535) throw std::runtime_error("[HttpsListener] the port must be from 0 to 65535");
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) throw std::runtime_error("[HttpsListener] SSL_CTX_new failed");
    context_ = ctx;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_file(ctx, certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        ERR_clear_error();
        throw std::runtime_error("[HttpsListener] cannot load the certificate");
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    if (listener_ >= 0) ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // This machine only: never any other interface.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (listener_ >= 0) ::close(listener_);
        SSL_CTX_free(ctx);
        throw std::runtime_error("[HttpsListener] cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
}

HttpsListener::~HttpsListener() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::string HttpsListener::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpsListener::setResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void HttpsListener::setResponse(int status, std::string body, std::vector<platform::HttpHeader> headers) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
    headers_ = std::move(headers);
}

void HttpsListener::setRecording(bool on) {
    std::lock_guard lock(mutex_);
    recording_ = on;
    if (!on) requests_.clear();
}

std::size_t HttpsListener::requestCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

std::vector<HttpsListener::Request> HttpsListener::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string HttpsListener::Request::method() const { return requestLine.substr(0, requestLine.find(' ')); }

std::string HttpsListener::Request::target() const {
    const std::size_t space = requestLine.find(' ');
    if (space == std::string::npos) return {};
    const std::size_t second = requestLine.find(' ', space + 1);
    return requestLine.substr(space + 1, second == std::string::npos ? std::string::npos : second - space - 1);
}

const char* HttpsListener::reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

void HttpsListener::run() {
    // A peer that hangs up before its answer is written must not end the process: on this
    // thread a write to a closed connection fails with EPIPE instead of raising SIGPIPE.
    platform::BrokenPipes::blockOnThisThread();
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, ACCEPT_POLL_MS) <= 0) continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        int s = ::accept4(listener_, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_CLOEXEC);
        if (s < 0) continue;
        char peer[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &from.sin_addr, peer, sizeof peer);
        timeval tv{READ_TIMEOUT_S, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        timeval wv{WRITE_TIMEOUT_S, 0};
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &wv, sizeof wv);
        serve(s, peer);
        ::close(s);
    }
}

void HttpsListener::serve(int socket, const std::string& peer) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) != 1) {
        // A client that refused our certificate ends here; nothing to record.
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }
    std::string data;
    char buf[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t contentLength = 0;
    Request r;
    bool tooLarge = false;
    for (;;) {
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + contentLength) break;
        if (data.size() > MAX_REQUEST_BYTES || contentLength > MAX_REQUEST_BYTES) {
            tooLarge = true;
            break;
        }
        int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            r = parseHead(data.substr(0, headEnd));
            if (auto length = platform::findHttpHeader(r.headers, "Content-Length"))
                contentLength = std::strtoull(length->c_str(), nullptr, 10);
        }
    }
    ERR_clear_error();
    if (tooLarge) {
        const std::string answer = "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
    } else if (headEnd != std::string::npos && data.size() >= headEnd + 4 + contentLength) {
        // Only a request that arrived whole is answered; one cut short is dropped unanswered.
        r.body = data.substr(headEnd + 4, contentLength);
        r.peer = peer;
        Reply reply;
        Responder responder;
        {
            std::lock_guard lock(mutex_);
            ++count_;
            if (recording_) requests_.push_back(r);
            reply = Reply{Reply::Action::Answer, status_, body_, headers_};
            responder = responder_;
        }
        if (responder) reply = responder(r);
        if (reply.action == Reply::Action::Hold) {
            while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(ACCEPT_POLL_MS));
        } else if (reply.action == Reply::Action::Answer) {
            std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) +
                                 "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                                 "\r\nConnection: close\r\n";
            for (auto& h : reply.headers) answer += h.name + ": " + h.value + "\r\n";
            answer += "\r\n" + reply.body;
            // Blocking writes go out whole (no partial-write mode) or fail at the time-out.
            SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
        }
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
}

}  // namespace rabbitserver
