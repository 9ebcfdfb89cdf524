// AppLinkChannel: how an address of the app's URL scheme reaches the running program. The
// desktop starts the program with the address as its argument; when a program is already
// running, that second start hands the address over a local socket and ends, and the running
// one raises the runtime's invoke notice (reason "openUrl", the address as the one argument),
// as a phone's runtime does when a link of the scheme is opened.
//
// The socket lives in the user's runtime folder ($XDG_RUNTIME_DIR, else a private folder of
// the user's under /tmp) with mode 0600; both ends check that the other runs as the same user,
// and only a well-formed address of the scheme is passed on: it comes from outside the program.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/EventLoop.h"

namespace platform {

class AppLinkChannel : public EventLoop::Source {
public:
    static constexpr std::size_t MAX_ADDRESS_LENGTH = 2048;
    // Connections that have not sent their address yet; the oldest is dropped beyond this.
    static constexpr std::size_t MAX_PENDING = 8;

    // Where the socket of `appName` lives; empty when no private folder can be had.
    static std::filesystem::path defaultSocketPath(const std::string& appName);
    // "<scheme>://" (letter case of the scheme free) and more, at most MAX_ADDRESS_LENGTH bytes,
    // valid UTF-8 without control characters or white space.
    static bool isValidAddress(const std::string& address, const std::string& scheme);
    // The second start: hands the address to the program listening at `socket`. False when none
    // listens there (or it is not the same user's, or the address is not valid).
    static bool forward(const std::filesystem::path& socket, const std::string& address, const std::string& scheme);

    // The first start: listens at `socket` on `loop` (its I/O source) for addresses of `scheme`.
    // When the socket cannot be had (another program listens there, no folder), it does not
    // listen and says why in the log; the program works on without links from outside.
    AppLinkChannel(EventLoop& loop, std::filesystem::path socket, std::string scheme);
    ~AppLinkChannel() override;
    AppLinkChannel(const AppLinkChannel&) = delete;
    AppLinkChannel& operator=(const AppLinkChannel&) = delete;

    bool listening() const { return fd_ >= 0; }
    const std::filesystem::path& socketPath() const { return socket_; }
    // Addresses refused so far (bad form, other user, too long).
    std::size_t refused() const { return refused_; }

    void poll() override;
    // The loop went first: the channel stops taking links and never touches the loop again.
    void loopClosed() override;

private:
    struct Pending {
        int fd;
        std::string data;
    };
    bool bindSocket();
    void accept();
    // Reads what a connection has; true when it is finished with (closed).
    bool read(Pending& p);
    void deliver(const std::string& address);

    EventLoop* loop_;
    std::filesystem::path socket_;
    std::string scheme_;
    int fd_ = -1;
    std::vector<Pending> pending_;
    std::size_t refused_ = 0;
};

}  // namespace platform
