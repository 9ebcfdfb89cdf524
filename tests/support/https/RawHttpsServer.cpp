/*
 * Serves HTTPS on a loopback port from a single thread: run() accepts a connection, serve() reads
 * one request from it, records it and replies, and the connection is closed before the next is
 * accepted. The reply comes from the responder if one is set, otherwise from the canned response.
 * The mutex guards these settings and the recorded requests, which the test's thread also uses.
 * The stop flag ends both the accept loop and a held reply.
 */
#include "support/https/RawHttpsServer.h"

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

namespace testsupport {

namespace {
// The accept loop looks at the stop flag this often.
constexpr int ACCEPT_POLL_MS = 20;
// A client that stops sending mid-request does not hold the server longer than this.
constexpr int READ_TIMEOUT_S = 5;
// Requests larger than this are cut (tests send small ones).
constexpr std::size_t MAX_REQUEST_BYTES = 16 * 1024 * 1024;

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}
// The request line and the header lines, in order.
RawHttpsServer::Request parseHead(const std::string& head) {
    RawHttpsServer::Request r;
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
        // The head is passed in without its closing blank line, so the last line has no line break
        // after it.
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return r;
}
}  // namespace

RawHttpsServer::RawHttpsServer(const CertificateSet& certificates) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) throw std::runtime_error("[RawHttpsServer] SSL_CTX_new failed");
    context_ = ctx;
    if (SSL_CTX_use_certificate_file(ctx, certificates.certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, certificates.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        // The destructor does not run when a constructor throws, so each failure path frees what
        // was made so far.
        SSL_CTX_free(ctx);
        throw std::runtime_error("[RawHttpsServer] cannot load the certificate");
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port 0 lets the system pick a free port; getsockname() below writes the chosen one back into
    // addr.
    addr.sin_port = 0;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (listener_ >= 0) ::close(listener_);
        SSL_CTX_free(ctx);
        throw std::runtime_error("[RawHttpsServer] cannot listen on 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, when the context and the listener are ready and nothing after it can throw.
    thread_ = std::thread([this] { run(); });
}

RawHttpsServer::~RawHttpsServer() {
    stopping_ = true;
    // The thread uses the listener and the context, so it must have ended before they are
    // released. An idle thread sees the flag within one poll interval; one waiting for a silent
    // client sees it after the read times out.
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::string RawHttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void RawHttpsServer::setResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void RawHttpsServer::setResponse(int status, std::string body, std::vector<platform::HttpHeader> headers) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
    headers_ = std::move(headers);
}

std::size_t RawHttpsServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

std::vector<RawHttpsServer::Request> RawHttpsServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RawHttpsServer::run() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // A time-out and a poll error both lead back to the check of the stop flag.
        if (::poll(&p, 1, ACCEPT_POLL_MS) <= 0) continue;
        int s = ::accept(listener_, nullptr, nullptr);
        if (s < 0) continue;
        // Set before serve(), because the TLS handshake reads from the socket too. The limit
        // applies to each blocking receive.
        timeval tv{READ_TIMEOUT_S, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        serve(s);
        ::close(s);
    }
}

void RawHttpsServer::serve(int socket) {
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
    for (;;) {
        // The 4 is the blank line "\r\n\r\n". With the head ending at 100 and a content length of
        // 20, reading stops once 124 bytes are in.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + contentLength) break;
        int n = SSL_read(ssl, buf, sizeof buf);
        // A closed connection, an error and a time-out all end the reading. If the head was
        // complete by then, the request is still recorded and answered with as much of the body as
        // came.
        if (n <= 0 || data.size() > MAX_REQUEST_BYTES) break;
        data.append(buf, static_cast<std::size_t>(n));
        // Searches all the data so far, not just the new piece, so a blank line split across two
        // reads is found.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            r = parseHead(data.substr(0, headEnd));
            if (auto length = platform::findHttpHeader(r.headers, "Content-Length"))
                contentLength = std::strtoull(length->c_str(), nullptr, 10);
        }
    }
    if (headEnd != std::string::npos) {
        // Bytes beyond the announced length are left out; without a Content-Length the body is
        // empty.
        r.body = data.substr(headEnd + 4, contentLength);
        Reply reply;
        Responder responder;
        {
            std::lock_guard lock(mutex_);
            // Recorded before the reply is sent, so a test that has its answer also finds the
            // request.
            requests_.push_back(r);
            reply = Reply{Reply::Action::Answer, status_, body_, headers_};
            responder = responder_;
        }
        // Called on a copy and outside the lock, so a slow responder does not block the test's
        // calls, and it may use this server's locking methods itself.
        if (responder) reply = responder(r);
        // Keeps the connection open without a byte until the server is destroyed; no other client
        // is served meanwhile. An action that is neither Hold nor Answer goes straight to the
        // shutdown below.
        if (reply.action == Reply::Action::Hold) {
            while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(ACCEPT_POLL_MS));
        } else if (reply.action == Reply::Action::Answer) {
            // The length and the close header are written here, so the reply's own headers need
            // not carry them.
            std::string answer = "HTTP/1.1 " + std::to_string(reply.status) +
                                 " Canned\r\nContent-Length: " + std::to_string(reply.body.size()) +
                                 "\r\nConnection: close\r\n";
            for (auto& h : reply.headers) answer += h.name + ": " + h.value + "\r\n";
            answer += "\r\n" + reply.body;
            SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
        }
    }
    SSL_shutdown(ssl);
    // Frees the TLS state only; SSL_set_fd() leaves the socket to its owner, and run() closes it.
    SSL_free(ssl);
}

}  // namespace testsupport
