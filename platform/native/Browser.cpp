/*
 * Checks an address and hands it to the installed backend's open, logging a refusal or a failure
 * without the address. instance and install share one slot that owns the backend.
 */
#include "platform/native/Browser.h"

#include <cctype>

#include "platform/native/RecordingBrowser.h"
#include "platform/runtime/Log.h"

namespace platform {

namespace {

std::unique_ptr<Browser>& slot() {
    static std::unique_ptr<Browser> browser;
    return browser;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool Browser::isOpenable(const std::string& url) {
    if (url.size() > MAX_URL_LENGTH) return false;
    bool http = startsWithNoCase(url, "http://"), https = startsWithNoCase(url, "https://");
    if (!http && !https) return false;
    if (url.size() == (https ? 8u : 7u)) return false;  // no host
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool Browser::openURL(const std::string& url) {
    if (!isOpenable(url)) {
        // The address itself is not written: it may carry a user id or a token.
        Log::warning("[Browser] refused an address that is not a plain http(s) link (" + std::to_string(url.size()) +
                     " bytes)");
        return false;
    }
    if (open(url)) return true;
    Log::warning("[Browser] the system could not open the link");
    return false;
}

Browser& Browser::instance() {
    auto& b = slot();
    if (!b) b = std::make_unique<RecordingBrowser>();
    return *b;
}

// The caller now owns the previous backend; references got earlier from instance last only as long
// as that pointer.
std::unique_ptr<Browser> Browser::install(std::unique_ptr<Browser> browser) {
    auto previous = std::move(slot());
    slot() = std::move(browser);
    return previous;
}

}  // namespace platform
