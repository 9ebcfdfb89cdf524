/*
 * Passes one newline-ended address from a second process to the listening one over a Unix stream
 * socket, answered with a single byte. forward is the sending end: it connects, checks the peer's
 * user, writes the line and waits for '1'. On the listening end the constructor binds and joins
 * the loop, poll takes new connections into pending_ and reads each until its line is whole, and
 * deliver raises the notice. Both ends apply isValidAddress, so they must be given the same
 * scheme.
 */
#include "platform/native/AppLinkChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/Log.h"
#include "platform/runtime/RuntimeEvents.h"

namespace platform {

namespace {

// A second start waits this long at most for the running program to take its address.
constexpr int FORWARD_TIMEOUT_MS = 2000;

// The path must leave room for its terminating zero: with Linux's 108-byte sun_path, 107 bytes
// pass and 108 are refused rather than cut short.
bool makeAddress(const std::filesystem::path& path, sockaddr_un& out) {
    std::memset(&out, 0, sizeof out);
    out.sun_family = AF_UNIX;
    const std::string& p = path.native();
    if (p.empty() || p.size() >= sizeof out.sun_path) return false;
    std::memcpy(out.sun_path, p.c_str(), p.size() + 1);
    return true;
}

// The kernel supplies the peer's credentials, so the other end has no say in them. A failed query
// counts as a different user.
bool sameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred && cred.uid == getuid();
}

// A folder only this user can enter (made if missing): a real folder, owned by the user,
// mode 0700.
bool privateFolder(const std::filesystem::path& dir) {
    // An existing entry is let through here and judged below. lstat does not follow links, so a
    // symbolic link of this name fails the folder test.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    return (st.st_mode & 077) == 0;
}

bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        // n is how many continuation bytes the lead byte calls for: C3 asks for one, so C3 A9
        // passes, while C3 as the last byte is refused below.
        if (c < 0x80) n = 0;
        else if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if ((c & 0xF0) == 0xE0) n = 2;
        else if (c >= 0xF0 && c <= 0xF4) n = 3;
        else return false;
        if (i + n >= s.size() && n > 0) return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

std::filesystem::path AppLinkChannel::defaultSocketPath(const std::string& appName) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path dir;
    if (runtime && runtime[0] == '/') {
        dir = runtime;
        struct stat st {};
        // A runtime folder that others can enter, or that is not the user's own, is passed over
        // for the one under /tmp.
        if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
            dir.clear();
    }
    if (dir.empty()) {
        // The user id keeps users apart: "game" run by user 1000 gives /tmp/game-1000/game.sock.
        dir = std::filesystem::path("/tmp") / (appName + "-" + std::to_string(getuid()));
        if (!privateFolder(dir)) return {};
    }
    return dir / (appName + ".sock");
}

bool AppLinkChannel::isValidAddress(const std::string& address, const std::string& scheme) {
    std::string prefix = scheme + "://";
    if (scheme.empty() || address.size() <= prefix.size() || address.size() > MAX_ADDRESS_LENGTH) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    // Refusing control characters also rules out a newline, which ends the address on the socket.
    // Bytes from 0x80 up are left to the UTF-8 check.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F) return false;
    return validUtf8(address);
}

bool AppLinkChannel::forward(const std::filesystem::path& socket, const std::string& address, const std::string& scheme) {
    if (!isValidAddress(address, scheme)) return false;
    sockaddr_un addr{};
    if (!makeAddress(socket, addr)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // 2000 ms becomes 2 s and 0 µs. Set before connect, since on Linux the send timeout bounds
    // connect too.
    timeval tv{FORWARD_TIMEOUT_MS / 1000, (FORWARD_TIMEOUT_MS % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && sameUser(fd);
    if (ok) {
        std::string line = address + "\n";
        std::size_t sent = 0;
        while (ok && sent < line.size()) {
            // send may take only part of the line, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error instead of a SIGPIPE that would end the program.
            ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) ok = false;
            else sent += static_cast<std::size_t>(n);
        }
        // The running program answers once it has taken the address.
        char answer = 0;
        // A '0', a timeout and a connection closed without an answer all count as not handed over.
        ok = ok && ::recv(fd, &answer, 1, 0) == 1 && answer == '1';
    }
    ::close(fd);
    return ok;
}

AppLinkChannel::AppLinkChannel(EventLoop& loop, std::filesystem::path socket, std::string scheme)
    : loop_(&loop), socket_(std::move(socket)), scheme_(std::move(scheme)) {
    // Without a socket fd_ stays -1 and the loop never learns of this source; the destructor tests
    // the same field before removing it.
    if (!bindSocket()) return;
    loop_->addSource(this);
}

AppLinkChannel::~AppLinkChannel() {
    // Must come before loopClosed, which clears both loop_ and fd_.
    if (fd_ >= 0 && loop_) loop_->removeSource(this);
    loopClosed();
}

// Runs from the loop or from the destructor, possibly both; the second run finds nothing left to
// close or unlink.
void AppLinkChannel::loopClosed() {
    loop_ = nullptr;
    for (auto& p : pending_) ::close(p.fd);
    pending_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(socket_.c_str());
        fd_ = -1;
    }
}

bool AppLinkChannel::bindSocket() {
    sockaddr_un addr{};
    if (!makeAddress(socket_, addr)) {
        Log::warning("[AppLinkChannel] no place for the link socket: links from outside are not taken");
        return false;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Created with mode 0600 from the start: no moment in which another user could connect.
    mode_t old = umask(0177);
    int r = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (r != 0 && errno == EADDRINUSE) {
        // A socket file of an earlier run that ended without removing it is taken over; one
        // that a running program answers on is left alone.
        struct stat st {};
        // Only a connection attempt tells a live socket from a leftover file, as bind reports both
        // as in use.
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool alive = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) ::close(probe);
        if (!alive && lstat(socket_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid()) {
            ::unlink(socket_.c_str());
            r = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        }
    }
    // The mask belongs to the whole process, so it is put back only after the last bind, whether
    // that worked or not.
    umask(old);
    if (r != 0 || ::chmod(socket_.c_str(), 0600) != 0 || ::listen(fd, static_cast<int>(MAX_PENDING)) != 0) {
        Log::warning(std::string("[AppLinkChannel] cannot listen for links: ") + std::strerror(errno));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void AppLinkChannel::poll() {
    if (fd_ < 0 || !loop_) return;
    accept();
    // Erasing moves the next connection into slot i, so i advances only when the current one
    // stays.
    for (std::size_t i = 0; i < pending_.size();) {
        if (read(pending_[i])) {
            ::close(pending_[i].fd);
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void AppLinkChannel::accept() {
    for (;;) {
        int c = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // The listening socket does not block, so this is the usual way out once no connection is
        // waiting.
        if (c < 0) return;
        if (!sameUser(c)) {
            ++refused_;
            Log::warning("[AppLinkChannel] refused a link from another user");
            ::close(c);
            continue;
        }
        // With eight waiting, the front one, which is the oldest, is closed unanswered; its sender
        // then sees forward fail.
        if (pending_.size() >= MAX_PENDING) {
            ::close(pending_.front().fd);
            pending_.erase(pending_.begin());
        }
        pending_.push_back({c, {}});
    }
}

bool AppLinkChannel::read(Pending& p) {
    char buf[512];
    for (;;) {
        ssize_t n = ::recv(p.fd, buf, sizeof buf, 0);
        // Nothing to read yet, or an interrupted call, keeps the connection for the next poll;
        // other errors finish it.
        if (n < 0) return !(errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        if (n == 0) return true;  // closed before a whole line: nothing to take
        p.data.append(buf, static_cast<std::size_t>(n));
        // The search covers everything gathered so far, so a line may arrive in pieces over
        // several polls. Whatever follows the first newline is ignored.
        auto end = p.data.find('\n');
        if (end != std::string::npos) {
            std::string address = p.data.substr(0, end);
            bool valid = isValidAddress(address, scheme_);
            // The answer goes out before delivery, so the sender does not wait for whatever the
            // notice sets off.
            char answer = valid ? '1' : '0';
            ::send(p.fd, &answer, 1, MSG_NOSIGNAL);
            if (valid) {
                deliver(address);
            } else {
                ++refused_;
                Log::warning("[AppLinkChannel] refused a link that is not an address of the app's scheme");
            }
            return true;
        }
        // Tested after the newline search: a full 2048-byte address with its newline makes 2049
        // bytes and is still taken, while 2049 bytes without a newline are refused.
        if (p.data.size() > MAX_ADDRESS_LENGTH) {
            ++refused_;
            Log::warning("[AppLinkChannel] refused a link longer than " + std::to_string(MAX_ADDRESS_LENGTH) + " bytes");
            return true;
        }
    }
}

void AppLinkChannel::deliver(const std::string& address) {
    // The address is not logged: a sign-in's return carries its code in it.
    loop_->notifyInvoke(RuntimeEvents::OPEN_URL, {address});
}

}  // namespace platform
