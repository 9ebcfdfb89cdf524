// FixedStepDrive: the stage screen's step clock: each display frame it runs fixed steps of 1/60 s
// until the step clock reaches the wall clock, at most 60 in a frame, after which the rest of the
// backlog is dropped and the step clock restarts from the wall clock. A run played from an input
// script steps once per drawn frame instead (oneStepPerFrame), whatever the wall clock did.
#pragma once

#include <functional>

namespace rabbit {

class FixedStepDrive {
public:
    static constexpr double STEP_MS = 1000.0 / 60;
    static constexpr int MAX_STEPS_PER_FRAME = 60;

    // `wallClock` gives the whole milliseconds since the application started.
    explicit FixedStepDrive(std::function<double()> wallClock);

    // Set by the program for a run driven by an input script, before the first stage screen:
    // every drawn frame runs exactly one step, so the script's frames meet the play at the same
    // steps on a slow machine as on a fast one (a slow frame no longer owes catch-up steps).
    static bool& oneStepPerFrame();

    // The step clock stands at the wall clock: no catch-up steps are owed.
    void reset();
    // Runs the steps owed for this frame (the wall clock read once at the start; a second time
    // when the cap is reached); returns how many ran.
    int run(const std::function<void()>& step);

    double preTimer() const { return preTimer_; }

private:
    std::function<double()> wallClock_;
    double preTimer_;
    bool perFrame_ = oneStepPerFrame();
};

}  // namespace rabbit
