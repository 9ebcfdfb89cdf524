// BrowserWebView: the desktop's web view. No browser draws into the GPU picture here, so the
// page is opened in the system's browser (Browser) and reported loaded on the next turn, or
// failed when the browser refused it. Showing and hiding change nothing on the screen.
#pragma once

#include <string>

#include "platform/native/WebView.h"

namespace platform {

class BrowserWebView : public WebView {
public:
    BrowserWebView() = default;

protected:
    void loadNative(const std::string& url) override;
};

}  // namespace platform
