/*
 * Drives one blocking loopback socket, first bare and then, if asked, under an OpenSSL session.
 * The constructor connects; handshake() layers TLS over the same descriptor and must come before
 * send() and readAnswer(), which give false and nothing without a session. Received bytes gather
 * in pending_ across calls, so one connection can carry several answers.
 */
#include "support/https/RawTlsClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/runtime/BrokenPipes.h"

namespace testsupport {

namespace {
SSL_CTX* clientContext() {
    // Made on first use and shared by every client in the process, so no single client frees it.
    static SSL_CTX* ctx = [] {
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
        return c;
    }();
    return ctx;
}
}  // namespace

RawTlsClient::RawTlsClient(int port) {
    platform::BrokenPipes::blockOnThisThread();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // A constructor that throws runs no destructor, so the socket has to be closed here.
        if (fd_ >= 0) ::close(fd_);
        throw std::runtime_error("[RawTlsClient] cannot connect to 127.0.0.1:" + std::to_string(port));
    }
}

RawTlsClient::~RawTlsClient() {
    // SSL_set_fd leaves the descriptor with the caller, so freeing the session does not close it.
    // No SSL_shutdown is made, so the server sees the connection end without a close_notify.
    if (ssl_) SSL_free(static_cast<SSL*>(ssl_));
    ERR_clear_error();
    ::close(fd_);
}

bool RawTlsClient::handshake() {
    SSL* ssl = SSL_new(clientContext());
    // Stored before the outcome is known, so the destructor frees the session of a failed
    // handshake too.
    ssl_ = ssl;
    SSL_set_fd(ssl, fd_);
    SSL_set_tlsext_host_name(ssl, "127.0.0.1");
    const bool ok = SSL_connect(ssl) == 1;
    ERR_clear_error();
    return ok;
}

bool RawTlsClient::sendPlain(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool RawTlsClient::send(const std::string& bytes, std::size_t* sent) {
    SSL* ssl = static_cast<SSL*>(ssl_);
    std::size_t done = 0;
    while (ssl && done < bytes.size()) {
        // Written at most 16 KiB at a time, so `sent` shows how far a long message got: 40000
        // bytes go as 16384, 16384 and 7232. A failed write leaves the count at the chunks before
        // it.
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 16 * 1024);
        const int n = SSL_write(ssl, bytes.data() + done, static_cast<int>(chunk));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ERR_clear_error();
    if (sent) *sent = done;
    return ssl && done == bytes.size();
}

bool RawTlsClient::closedByServer() const { return waitClosed(0); }

bool RawTlsClient::waitClosed(int seconds) const {
    pollfd p{fd_, POLLRDHUP, 0};
    // A timeout (0) and a poll error (-1) both read as "not closed".
    if (::poll(&p, 1, seconds * 1000) <= 0) return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

std::optional<std::string> RawTlsClient::readAnswer() {
    SSL* ssl = static_cast<SSL*>(ssl_);
    if (!ssl) return std::nullopt;
    char buf[4096];
    for (;;) {
        // The loop reads until the blank line and the whole body are buffered. For "HTTP/1.1 200
        // OK\r\nContent-Length: 5\r\n\r\nhello", end is 34, so the answer is complete at 34 + 4 +
        // 5 = 43 bytes.
        if (const std::size_t end = pending_.find("\r\n\r\n"); end != std::string::npos) {
            std::size_t length = 0;
            const std::size_t at = pending_.find("Content-Length: ");
            // The name is matched exactly, case included, and only within the headers; without it
            // the body counts as empty. 16 is the length of "Content-Length: ".
            if (at != std::string::npos && at < end) length = std::strtoull(pending_.c_str() + at + 16, nullptr, 10);
            if (pending_.size() >= end + 4 + length) {
                std::string answer = pending_.substr(0, end + 4 + length);
                // Bytes past this answer stay buffered for the next call.
                pending_.erase(0, end + 4 + length);
                return answer;
            }
        }
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) {
            ERR_clear_error();
            return std::nullopt;
        }
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace testsupport
