// Browser: opens an address in the system's web browser. One per run, installed in a
// process-wide slot.
//
// Two backends behind this interface: SdlBrowser (SDL_OpenURL, which runs xdg-open on Linux) and
// RecordingBrowser (opens nothing and remembers every address; tests and headless runs). Only
// http and https addresses of sane length without white space or control characters are passed
// on: the address may come from a server answer, and it ends up as an argument of a program.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class Browser {
public:
    static constexpr std::size_t MAX_URL_LENGTH = 8192;

    virtual ~Browser() = default;
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Opens the address; false (with a trace line) when it is refused or the system could not
    // open it. The game carries on either way.
    bool openURL(const std::string& url);
    // Whether openURL would pass the address on: "http://" or "https://" (any case), at most
    // MAX_URL_LENGTH bytes, no white space or control characters.
    static bool isOpenable(const std::string& url);

    // The process-wide browser: the one installed last, else a recording one made on first use.
    static Browser& instance();
    // Installs `browser` as the process-wide one (null uninstalls); returns the previous one.
    static std::unique_ptr<Browser> install(std::unique_ptr<Browser> browser);

protected:
    Browser() = default;
    // Hands an address that passed the checks to the system; false when that failed.
    virtual bool open(const std::string& url) = 0;
};

}  // namespace platform
