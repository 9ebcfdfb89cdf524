/*
 * Opens the page at once but posts the answer, so loadNative returns before the load is reported.
 */
#include "platform/native/BrowserWebView.h"

#include "platform/native/Browser.h"
#include "platform/runtime/EventLoop.h"

namespace platform {

void BrowserWebView::loadNative(const std::string& url) {
    bool opened = Browser::instance().openURL(url);
    // Taken now, so the later answer names this load.
    unsigned load = currentLoad();
    EventLoop::current().post(
        [this, load, opened] {
            if (opened) answerComplete(load);
            else answerFailed(load, "the system's browser could not open the page");
        },
        lifetime());
}

}  // namespace platform
