// HttpCancel: a token that cancels the requests it was given to. Copies share one token, so a
// scene can hand one to all its requests and cancel them together when it is disposed. A
// cancelled request is dropped at once: its promise never settles, so nothing is called back.
#pragma once

#include <memory>

namespace platform {

class HttpCancel {
public:
    HttpCancel() : cancelled_(std::make_shared<bool>(false)) {}
    void cancel() { *cancelled_ = true; }
    bool isCancelled() const { return *cancelled_; }

private:
    std::shared_ptr<bool> cancelled_;
};

}  // namespace platform
