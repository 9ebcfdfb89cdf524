// RecordingTextInput: the text entry of tests and headless runs: nothing is shown; it remembers
// whether entry is on and for which area, and how often it was started and stopped.
#pragma once

#include "platform/input/TextInput.h"

namespace platform {

class RecordingTextInput : public TextInput {
public:
    RecordingTextInput() = default;

    void start(const Rectangle& a) override {
        active_ = true;
        area = a;
        ++starts;
    }
    void stop() override {
        if (active_) ++stops;
        active_ = false;
    }
    bool active() const override { return active_; }

    Rectangle area;
    int starts = 0;
    int stops = 0;

private:
    bool active_ = false;
};

}  // namespace platform
