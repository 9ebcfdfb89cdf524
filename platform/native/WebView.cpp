/*
 * Keeps the load, visibility and disposal state of a web view and calls the backend's hooks only
 * when that state changes. An answer counts only while a load is in progress and its number equals
 * load_: stopping load 0 makes load_ 1, so a late answerComplete(0) is dropped.
 */
#include "platform/native/WebView.h"

#include "platform/native/BrowserWebView.h"

namespace platform {

namespace {
WebView::Factory& factory() {
    static WebView::Factory f;
    return f;
}
}  // namespace

std::unique_ptr<WebView> WebView::create() {
    if (auto& f = factory()) return f();
    return std::make_unique<BrowserWebView>();
}

void WebView::setFactory(Factory f) { factory() = std::move(f); }

void WebView::loadURL(const std::string& url) {
    if (disposed()) return;
    if (loading_) stop();
    location_ = url;
    // Set before loadNative, because an answer is dropped while this is false.
    loading_ = true;
    loadNative(url);
}

void WebView::stop() {
    if (disposed() || !loading_) return;
    loading_ = false;
    ++load_;  // whatever the abandoned load still answers is stale now
    stopNative();
}

void WebView::show() {
    if (disposed() || shown_) return;
    shown_ = true;
    showNative();
}

void WebView::hide() {
    if (disposed() || !shown_) return;
    shown_ = false;
    hideNative();
}

void WebView::dispose() {
    if (disposed()) return;
    // stop and hide must come before the lifetime ends, since both return at once on a disposed
    // view.
    stop();
    hide();
    lifetime_.end();
    ++load_;
    disposeNative();
}

void WebView::answerComplete(unsigned load) {
    if (disposed() || !loading_ || load != load_) return;
    // Cleared before the dispatch, so a listener may call loadURL without stopping the load that
    // just finished.
    loading_ = false;
    dispatchEventWith(COMPLETE);
}

void WebView::answerFailed(unsigned load, const std::string& why) {
    if (disposed() || !loading_ || load != load_) return;
    loading_ = false;
    dispatchEventWith(FAILED, why);
}

}  // namespace platform
