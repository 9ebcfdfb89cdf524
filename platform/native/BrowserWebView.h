// BrowserWebView: the desktop's web view. No browser draws into the GPU picture here, so the
// page is opened in the system's browser (Browser) and reported loaded on the next turn, or
// failed when the browser refused it. Showing and hiding change nothing on the screen.
#pragma once

#include <memory>
#include <string>

#include "platform/native/WebView.h"

namespace platform {

class BrowserWebView : public WebView {
public:
    BrowserWebView() = default;
    ~BrowserWebView() override;

protected:
    void loadNative(const std::string& url) override;

private:
    // Later turns check it: none runs after the view has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
