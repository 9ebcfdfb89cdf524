// RawTlsClient: one connection to a loopback port written byte by byte, for clients no real one
// would be: one that stops half-way through its TLS hello or its request, one that sends a header
// without end, one that connects and says nothing. Blocking, on the calling thread; SIGPIPE is
// blocked on that thread, so a write to a connection the server closed fails instead.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace testsupport {

class RawTlsClient {
public:
    // A TCP connection to 127.0.0.1:`port`, nothing sent yet. Throws when it cannot connect.
    explicit RawTlsClient(int port);
    ~RawTlsClient();
    RawTlsClient(const RawTlsClient&) = delete;
    RawTlsClient& operator=(const RawTlsClient&) = delete;

    // The TLS handshake (the server's certificate is not checked); false when it failed.
    bool handshake();
    // Bytes on the bare socket (before a handshake: a hello cut short).
    bool sendPlain(const std::string& bytes);
    // Bytes inside TLS; false once the server closed the connection. `sent` counts what went out.
    bool send(const std::string& bytes, std::size_t* sent = nullptr);
    // Whether the server has closed its side; never waits.
    bool closedByServer() const;
    // Waits until the server closes its side, at most `seconds`; whether it did.
    bool waitClosed(int seconds) const;
    // One answer: status line, headers and a body of its Content-Length, or nothing when the
    // connection ended first.
    std::optional<std::string> readAnswer();

private:
    int fd_ = -1;
    void* ssl_ = nullptr;  // SSL
    std::string pending_;
};

}  // namespace testsupport
