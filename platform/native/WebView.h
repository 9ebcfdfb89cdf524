// WebView: a web page shown in a rectangle of the screen over the GPU picture, as a phone's
// runtime shows one. Loads answer with COMPLETE or FAILED on a later turn; after stop() or
// dispose() no answer of an earlier load is heard.
//
// Two backends behind this interface: BrowserWebView (the desktop has no browser that draws into
// the GPU picture: it opens the page in the system's browser and reports it loaded) and
// ScriptedWebView (tests: it records what it was asked and answers loaded, failed or nothing, as
// the test says). `create` makes the one the installed factory makes, BrowserWebView by default.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display/Geometry.h"
#include "platform/runtime/EventDispatcher.h"

namespace platform {

class WebView : public EventDispatcher {
public:
    // The page has loaded completely. No payload.
    static constexpr const char* COMPLETE = "complete";
    // The page could not be loaded. Payload: std::string, why.
    static constexpr const char* FAILED = "error";

    using Factory = std::function<std::unique_ptr<WebView>()>;

    ~WebView() override = default;

    // Where the page is shown, in screen pixels.
    const Rectangle& viewPort() const { return viewPort_; }
    void setViewPort(const Rectangle& r) { viewPort_ = r; }
    // Starts loading the address (a load in progress is abandoned first).
    void loadURL(const std::string& url);
    // The address loaded last, or empty.
    const std::string& location() const { return location_; }
    // Abandons a load in progress: its answer is not heard.
    void stop();
    // Puts the page over the picture in its rectangle, or takes it away.
    void show();
    void hide();
    bool shown() const { return shown_; }
    // Takes the page away and releases the view for good; later calls do nothing.
    void dispose();
    bool disposed() const { return lifetime_.ended(); }

    static std::unique_ptr<WebView> create();
    // The factory `create` uses from now on; null restores the default.
    static void setFactory(Factory factory);

protected:
    WebView() = default;
    // What the backend does: start loading (answer later with answerComplete or answerFailed),
    // abandon, show, hide, release.
    virtual void loadNative(const std::string& url) = 0;
    virtual void stopNative() {}
    virtual void showNative() {}
    virtual void hideNative() {}
    virtual void disposeNative() {}
    // The backend's answers to the load `load` (the number loadURL gave); stale ones are dropped.
    void answerComplete(unsigned load);
    void answerFailed(unsigned load, const std::string& why);
    unsigned currentLoad() const { return load_; }
    // Cancelled when the view is disposed or destroyed: the backend's later turns take it.
    const CancelToken& lifetime() const { return lifetime_.token(); }

private:
    Rectangle viewPort_;
    std::string location_;
    unsigned load_ = 0;
    bool loading_ = false;
    bool shown_ = false;
    Lifetime lifetime_;
};

}  // namespace platform
