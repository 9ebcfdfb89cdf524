// SilentListener: a TCP port on 127.0.0.1 that takes connections (the kernel's backlog accepts
// them) and never answers, for requests that must still be in flight when a test ends its run.
// It uses no thread, so it also works inside a death test's child.
#pragma once

#include <string>

namespace testsupport {

class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path = "/") const;

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
