/*
 * Builds input and window events by hand and puts them in SDL's queue. The helpers give push() a
 * function that sets the type and the fields they need; the other fields stay zero.
 */
#include "support/gpu/SdlEvents.h"

#include <cstring>

namespace testsupport {

void SdlEvents::push(const std::function<void(SDL_Event&)>& fill) {
    SDL_Event e{};
    fill(e);
    // SDL copies the event into its queue, so the local one may go.
    SDL_PushEvent(&e);
}

void SdlEvents::key(SDL_Keycode sym) {
    push([&](SDL_Event& e) {
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
    });
}

void SdlEvents::text(const char* utf8) {
    push([&](SDL_Event& e) {
        e.type = SDL_TEXTINPUT;
        // Copies at most one byte less than the array holds; the event was zeroed, so the text
        // stays terminated.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    });
}

void SdlEvents::editing(const char* utf8) {
    push([&](SDL_Event& e) {
        e.type = SDL_TEXTEDITING;
        std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
    });
}

void SdlEvents::mouse(Uint32 type, int x, int y) {
    push([&](SDL_Event& e) {
        e.type = type;
        // Motion and button data are different members of SDL's event union, so the position must
        // go into the one that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
    });
}

void SdlEvents::window(SDL_WindowEventID what) {
    push([&](SDL_Event& e) {
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(what);
    });
}

}  // namespace testsupport
