#include "platform/native/BrowserWebView.h"

#include "platform/native/Browser.h"
#include "platform/runtime/EventLoop.h"

namespace platform {

BrowserWebView::~BrowserWebView() { *alive_ = false; }

void BrowserWebView::loadNative(const std::string& url) {
    bool opened = Browser::instance().openURL(url);
    unsigned load = currentLoad();
    std::weak_ptr<bool> alive = alive_;
    EventLoop::current().post([this, alive, load, opened] {
        auto a = alive.lock();
        if (!a || !*a) return;
        if (opened) answerComplete(load);
        else answerFailed(load, "the system's browser could not open the page");
    });
}

}  // namespace platform
