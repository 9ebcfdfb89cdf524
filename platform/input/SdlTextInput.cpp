/*
 * Switches SDL's text input on and off, with active_ recording which state was last asked for.
 */
#include "platform/input/SdlTextInput.h"

#include <SDL.h>

#include <cmath>

namespace platform {

SdlTextInput::SdlTextInput() { SDL_StopTextInput(); }

void SdlTextInput::start(const Rectangle& area) {
    SDL_Rect r{static_cast<int>(std::lround(area.x)), static_cast<int>(std::lround(area.y)),
               static_cast<int>(std::lround(area.width)), static_cast<int>(std::lround(area.height))};
    SDL_SetTextInputRect(&r);
    // A start while already active only moves the input rectangle.
    if (!active_) SDL_StartTextInput();
    active_ = true;
}

void SdlTextInput::stop() {
    if (active_) SDL_StopTextInput();
    active_ = false;
}

}  // namespace platform
