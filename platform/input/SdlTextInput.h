// SdlTextInput: the system's keyboard and input method through SDL's text input. The window's
// event handling turns what it produces into the runtime's text notices.
#pragma once

#include "platform/input/TextInput.h"

namespace platform {

class SdlTextInput : public TextInput {
public:
    // Text entry is off until a field asks for it (SDL turns it on with the video system).
    SdlTextInput();

    void start(const Rectangle& area) override;
    void stop() override;
    bool active() const override { return active_; }

private:
    bool active_ = false;
};

}  // namespace platform
