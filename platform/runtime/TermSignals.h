// TermSignals: ends a run without a window the way closing the window ends one with it: a SIGTERM
// or SIGHUP (a service manager stopping the game, a terminal going away) makes the loop quit on
// its next turn, so the program's own shutdown runs and writes what it keeps.
#pragma once

#include <csignal>

#include "platform/runtime/EventLoop.h"

namespace platform {

class TermSignals : public EventLoop::Source {
public:
    // Catches the signals while it lives (one at a time in a process) and restores the previous
    // dispositions when it goes.
    explicit TermSignals(EventLoop& loop);
    ~TermSignals() override;
    TermSignals(const TermSignals&) = delete;
    TermSignals& operator=(const TermSignals&) = delete;

    void poll() override;
    void loopClosed() override { loop_ = nullptr; }

    // The signal that ended the run, or 0.
    int received() const { return received_; }

private:
    EventLoop* loop_;
    int received_ = 0;
    struct sigaction previousTerm_ {};
    struct sigaction previousHangUp_ {};
};

}  // namespace platform
