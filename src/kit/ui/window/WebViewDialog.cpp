/*
 * Takes one web page from a loading text to either the page or a failure text. The constructor
 * starts the blinking text and the time-out; show waits for the drop-in, and loadURL then places
 * the web view, listens to it and sends the request. Whichever comes first of completion, failure
 * and time-out settles the load and silences the other two. A null webView_ marks the released
 * state, in which loadURL and unload return at once.
 */
#include "ui/window/WebViewDialog.h"

#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/Terminal.h"
#include "locales/Locales.h"
#include "platform/display/TextField.h"
#include "platform/native/WebView.h"
#include "platform/runtime/Log.h"
#include "platform/ui/DeviceCapabilities.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/window/ButtonType.h"
#include "utils/centering.h"
#include "utils/numberText.h"

namespace rabbit {

namespace {

// Centres a text field over a part of the layout (a centring on the view's middle would put it
// off-centre in a layout narrower than the view).
void centreOver(platform::TextField& field, const platform::Rectangle& over) {
    // Only x is replaced: an area at x 100 and 400 wide puts the field at 300, while the vertical
    // place stays as centering left it.
    centering(field);
    field.setX(over.x + over.width / 2);
}

}  // namespace

WebViewDialog::WebViewDialog(std::string url, const std::string& title, bool backable, bool api_hide)
    : UIWindow(COMPONENT_NAME), webView_(platform::WebView::create()), url_(std::move(url)), api_hide_(api_hide) {
    // The layout carries both buttons, so the one not wanted is hidden and only the other is
    // registered.
    if (backable) {
        layout->hide("buttonOK");
        registerButtonWithSound("buttonClose", std::string(ButtonType::CLOSE), std::string(SystemAssets::SE_SYS_CANCEL));
    } else {
        layout->hide("buttonClose");
        registerButton("buttonOK", std::string(ButtonType::OK));
    }
    auto titleField = getTextField("textTitle");
    titleField->setText(title);
    auto bar = layout->getChildByName("titleBackground");
    centreOver(*titleField, bar ? bar->bounds() : layout->bounds());

    infoText_ = getTextField("infoTextField");
    infoText_->setText("");

    loadingText_ = getTextField("centerTextField");
    loadingText_->setText(Locales::text("web_view_loading"));
    // Starts transparent, so a page that arrives during the first pause never flashes the loading
    // text.
    loadingText_->setAlpha(0);
    const platform::Rectangle* area = layout->getGuideAreaByName(VIEWPORT_NAME);
    centreOver(*loadingText_, area ? *area : layout->bounds());
    platform::TextField* t = loadingText_.get();
    // One round lasts 1 + 0.2 + 1 + 0.3 = 2.5 s. The first pause stands outside the loop and so
    // comes only once.
    auto blink = platform::Tween::series({platform::Tween::seconds(BLINK_FADE).to(DisplayProperty::alpha(t), 1),
                                          platform::Tween::wait(BLINK_HOLD_SHOWN),
                                          platform::Tween::seconds(BLINK_FADE).to(DisplayProperty::alpha(t), 0),
                                          platform::Tween::wait(BLINK_HOLD_HIDDEN)});
    blink.loopForever();
    loadingTween_ = platform::Tween::series({platform::Tween::wait(BLINK_DELAY), blink});
    loadingTween_.owner(lifetime()).play();

    // From construction, so that the drop-in counts.
    timeoutId_ = platform::EventLoop::current().setTimeout(
        TIMEOUT_MS,
        [this] {
            // Zeroed first, as the timer has already fired: the cancelTimeout reached through
            // unload then has nothing to clear.
            timeoutId_ = 0;
            platform::Log::info("[WebViewDialog] the page did not load in time");
            reportFailure();
        },
        lifetime_.token());
}

WebViewDialog::~WebViewDialog() {
    // The pending callbacks hold a bare this, so they are cut off before any member goes. The web
    // view is still here only if unload never ran.
    lifetime_.end();
    if (webView_) {
        stopListening();
        webView_->dispose();
    }
}

void WebViewDialog::show() {
    UIWindow::show();
    tween.completion().bind(lifetime_.token()).then([this] {
        // A dialog closed during its drop-in loads nothing.
        if (!isClosing()) loadURL();
    });
}

// Moves the guide from layout to view coordinates, then scales it: with a factor of 2, a guide at
// x 40, a layout at 10 and a view at 5 give 2 * (40 + 10 - 5) = 90. Unlike the constructor, which
// falls back to the layout's bounds, a missing guide throws here.
platform::Rectangle WebViewDialog::viewportInPixels() const {
    const platform::Rectangle* area = layout->getGuideAreaByName(VIEWPORT_NAME);
    if (!area) throw platform::Error("[WebViewDialog] the layout " + std::string(COMPONENT_NAME) + " has no " + VIEWPORT_NAME);
    const double c = Terminal::contentScaleFactor;
    const AppInfo::View view = AppInfo::view();
    // A copy: the guide keeps its design rectangle, so a second load sizes the view alike.
    return {c * (area->x + layout->x() - view.x), c * (area->y + layout->y() - view.y), area->width * c, area->height * c};
}

void WebViewDialog::loadURL() {
    if (!webView_) return;
    // A drop-in cut short lands in place rather than leaving the frame half-way down.
    if (tween.isActive()) tween.finish();
    tween = {};
    const platform::Rectangle viewport = viewportInPixels();
    webView_->setViewPort(viewport);
    // A repeated load would otherwise overwrite the ids of the first pair, which could then no
    // longer be removed. The new pair is in place before the request goes out.
    stopListening();
    completeListener_ = webView_->addEventListener(platform::WebView::COMPLETE, [this](platform::Event&) { onLoadComplete(); });
    errorListener_ = webView_->addEventListener(platform::WebView::FAILED, [this](platform::Event&) { onLoadFailed(); });
    // An owner's address that carries a query of its own keeps it; ours follows.
    std::string query = url_.find('?') == std::string::npos ? "?" : "&";
    query += "viewport_width=" + numberText(viewport.width);
    query += "&tw=" + std::to_string(Terminal::width);
    query += "&dpi=" + numberText(platform::DeviceCapabilities::dpi());
    query += std::string("&platform=") + Terminal::PLATFORM;
    if (api_hide_) query += "&hide=1";
    platform::Log::debug("[WebViewDialog] query " + query);
    requestedURL_ = url_ + query;
    webView_->loadURL(requestedURL_);
}

// The only place that shows the web view. Listeners and time-out go first, so nothing later can
// replace a loaded page with the failure text.
void WebViewDialog::onLoadComplete() {
    stopListening();
    cancelTimeout();
    stopBlinking();
    loadingText_->setVisible(false);
    infoText_->setVisible(false);
    webView_->show();
}

void WebViewDialog::onLoadFailed() {
    stopListening();
    cancelTimeout();
    platform::Log::info("[WebViewDialog] the page failed to load");
    reportFailure();
}

void WebViewDialog::reportFailure() {
    stopBlinking();
    loadingText_->setVisible(false);
    // Released as unload does, but the failure text stays until the window closes.
    unload();
    // Must follow unload, which hides this field. The web view is gone by now, so this dialog
    // cannot load again.
    infoText_->setText(Locales::text("web_view_connect_failure"));
    infoText_->setVisible(true);
}

void WebViewDialog::unload() {
    if (!webView_) return;
    stopBlinking();
    loadingText_->setVisible(false);
    infoText_->setVisible(false);
    // Has to come before the move below: with webView_ null it would return early and leave the
    // listeners registered.
    stopListening();
    // Whatever comes first decides: a time-out after the release changes nothing.
    cancelTimeout();
    // The member is already null while the view is being stopped, so a nested call to unload finds
    // nothing to do.
    auto view = std::move(webView_);
    view->stop();
    view->hide();
    view->dispose();
}

// unload still uses the text fields, so it runs before the base class is disposed.
void WebViewDialog::dispose() {
    unload();
    lifetime_.end();
    UIWindow::dispose();
}

// An id of 0 means no listener, which lets every path call this again without harm.
void WebViewDialog::stopListening() {
    if (!webView_) return;
    if (completeListener_) webView_->removeEventListener(completeListener_);
    if (errorListener_) webView_->removeEventListener(errorListener_);
    completeListener_ = errorListener_ = 0;
}

void WebViewDialog::cancelTimeout() {
    if (!timeoutId_) return;
    platform::EventLoop::current().clearTimer(timeoutId_);
    timeoutId_ = 0;
}

void WebViewDialog::stopBlinking() { loadingTween_.stop(); }

}  // namespace rabbit
