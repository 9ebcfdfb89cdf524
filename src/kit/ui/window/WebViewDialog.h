// WebViewDialog: the window that shows a page of the game's web site (news, credits, rights) in
// the runtime's web view over the layout's contents area. The page is loaded once the drop-in has
// ended and shown only when it has loaded completely; a load that fails, or has not completed 45 s
// after the dialog was made, is abandoned with a failure text. The owner shows it with
// showUIWindow and calls unload() once the window's promise has settled.
#pragma once

#include <memory>
#include <string>

#include "platform/display/Geometry.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/Tween.h"
#include "ui/window/UIWindow.h"

namespace platform {
class WebView;
}

namespace rabbit {

class WebViewDialog : public UIWindow {
public:
    static constexpr const char* COMPONENT_NAME = "COMPONENTS/WEB_VIEW_DIALOG";
    static constexpr const char* VIEWPORT_NAME = "area$contents";
    static constexpr double TIMEOUT_MS = 45000;
    // The loading text's blinking: a first pause, then fade in, hold, fade out, hold, for ever.
    static constexpr double BLINK_DELAY = 0.8;
    static constexpr double BLINK_FADE = 1;
    static constexpr double BLINK_HOLD_SHOWN = 0.2;
    static constexpr double BLINK_HOLD_HIDDEN = 0.3;

    // `url` is the page without a query: the dialog adds its own. The web view comes from the
    // runtime's factory (platform::WebView::create).
    WebViewDialog(std::string url, const std::string& title, bool backable, bool api_hide = false);
    ~WebViewDialog() override;

    // The drop-in, then loadURL when it has ended.
    void show() override;
    // Sizes the web view to the contents area in screen pixels and starts loading the page with
    // its query. Nothing once the web view has been released.
    void loadURL();
    // Releases the web view (the page goes at once); later calls do nothing.
    void unload();
    void dispose() override;

    // The web view while the dialog holds it, or null once released.
    platform::WebView* webView() const { return webView_.get(); }
    const std::string& url() const { return url_; }
    // The address with the query, as loaded last (empty before the first load).
    const std::string& requestedURL() const { return requestedURL_; }
    const std::shared_ptr<platform::TextField>& infoText() const { return infoText_; }
    const std::shared_ptr<platform::TextField>& loadingText() const { return loadingText_; }
    bool timeoutPending() const { return timeoutId_ != 0; }

private:
    void onLoadComplete();
    void onLoadFailed();
    void reportFailure();
    void stopListening();
    void cancelTimeout();
    void stopBlinking();
    // The contents area in screen pixels, from the layout's place on the screen now.
    platform::Rectangle viewportInPixels() const;

    std::unique_ptr<platform::WebView> webView_;
    std::string url_;
    std::string requestedURL_;
    std::shared_ptr<platform::TextField> infoText_;
    std::shared_ptr<platform::TextField> loadingText_;
    platform::EventLoop::TimerId timeoutId_ = 0;
    platform::Tween loadingTween_;
    bool api_hide_;
    platform::EventDispatcher::ListenerId completeListener_ = 0;
    platform::EventDispatcher::ListenerId errorListener_ = 0;
    // The drop-in's completion and the time-out call back through it: nothing after dispose.
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
