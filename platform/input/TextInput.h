// TextInput: the system's text entry (keyboard and input method) that a focused input field
// asks for. One per run, installed in a process-wide slot.
//
// Two backends behind this interface: SdlTextInput (SDL's text input; the window turns typed
// text, the input method's composition and the editing keys into the runtime's TEXT_INPUT,
// TEXT_COMPOSITION and TEXT_EDIT_KEY notices) and RecordingTextInput (tests and headless runs:
// it remembers what it was asked; tests raise the notices themselves, as the window would).
#pragma once

#include <memory>

#include "platform/display/Geometry.h"

namespace platform {

class TextInput {
public:
    virtual ~TextInput() = default;
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // Starts text entry for a field that lies at `area` (screen pixels): the input method shows
    // its candidates next to it. Starting again moves the area.
    virtual void start(const Rectangle& area) = 0;
    virtual void stop() = 0;
    // While true, Backspace, Delete, the arrows, Home, End and Enter edit the text instead of
    // acting as the keys of the game.
    virtual bool active() const = 0;

    // The process-wide text entry: the one installed last, else a recording one made on first use.
    static TextInput& instance();
    // Installs `input` as the process-wide one (null uninstalls); returns the previous one.
    static std::unique_ptr<TextInput> install(std::unique_ptr<TextInput> input);

protected:
    TextInput() = default;
};

}  // namespace platform
