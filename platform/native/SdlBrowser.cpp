#include "platform/native/SdlBrowser.h"

#include <SDL.h>

namespace platform {

// SDL starts xdg-open with the address as its own argument (no shell between), and returns at
// once; whether the browser then shows the page is not reported back.
bool SdlBrowser::open(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace platform
