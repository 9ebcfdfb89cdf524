#include "platform/runtime/TermSignals.h"

#include <stdexcept>

namespace platform {

namespace {

// Written by the handler, read by the loop's turn: the only thing a handler may safely touch.
volatile std::sig_atomic_t pending = 0;
bool installed = false;

void onSignal(int signal) { pending = signal; }

}  // namespace

TermSignals::TermSignals(EventLoop& loop) : loop_(&loop) {
    if (installed) throw std::logic_error("[TermSignals] the signals are already caught");
    installed = true;
    pending = 0;
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART a wait of the loop returns at once, so the turn that sees the flag is near.
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, &previousTerm_);
    sigaction(SIGHUP, &action, &previousHangUp_);
    loop_->addSource(this);
}

TermSignals::~TermSignals() {
    sigaction(SIGTERM, &previousTerm_, nullptr);
    sigaction(SIGHUP, &previousHangUp_, nullptr);
    installed = false;
    if (loop_) loop_->removeSource(this);
}

void TermSignals::poll() {
    if (!pending || received_) return;
    received_ = pending;
    if (loop_) loop_->quit();
}

}  // namespace platform
