// SdlEvents: SDL events pushed into SDL's queue, as a window would receive them, for the tests
// of the window backend (the offscreen driver needs no display).
#pragma once

#include <SDL.h>

#include <functional>

namespace testsupport {

class SdlEvents {
public:
    SdlEvents() = delete;

    // A zeroed event, filled by `fill`, then pushed.
    static void push(const std::function<void(SDL_Event&)>& fill);
    static void key(SDL_Keycode sym);
    static void text(const char* utf8);
    static void editing(const char* utf8);
    // A left-button press or release (SDL_MOUSEBUTTONDOWN/UP) or a motion (SDL_MOUSEMOTION) at x, y.
    static void mouse(Uint32 type, int x, int y);
    static void window(SDL_WindowEventID what);
};

}  // namespace testsupport
