#include "platform/native/SdlBrowser.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/runtime/Log.h"

namespace platform {

namespace {

// The program SDL starts for an address on Linux; the package xdg-utils brings it.
constexpr const char* OPENER = "xdg-open";

// Whether `program` is an executable file in one of the PATH's folders, as execlp would find it.
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    for (;;) {
        const auto colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        if (folder.empty()) folder = ".";
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

// SDL starts xdg-open with the address as its own argument (no shell between) and does not wait
// for it, so a missing xdg-open would pass for an opened link: it is looked for first. Whether
// the browser then shows the page is not reported back.
bool SdlBrowser::open(const std::string& url) {
    if (!onPath(OPENER)) {
        Log::warning(std::string("[SdlBrowser] ") + OPENER +
                     " is not installed (it comes with xdg-utils): no browser can be started for the link");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log::warning(std::string("[SdlBrowser] ") + OPENER + " could not be started: " + SDL_GetError());
    return false;
}

}  // namespace platform
