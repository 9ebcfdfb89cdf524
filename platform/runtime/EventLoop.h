// EventLoop: the one-thread runtime: later-turn callbacks, timers, frames and runtime notices.
//
// Order of one turn (fixed): later-turn callbacks queued so far; I/O sources polled; due timers
// in deadline order (ties in creation order); the frame, when due (frame listeners phase by phase
// in FramePhase's order, ties in adding order, then the "enterFrame" notice). The later-turn queue is
// drained after every single callback, so a promise continuation always runs before the next
// timer or frame.
//
// Two clocks: Real (steady wall clock, the loop may wait) and Manual (time moves only through
// advance(), which runs everything due on the way, deterministically). Game code never reads
// the wall clock; it asks the loop for now().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/FramePhase.h"
#include "platform/runtime/RuntimeEvents.h"

namespace platform {

class EventLoop : public EventDispatcher {
public:
    enum class ClockMode { Real, Manual };
    using Callback = std::function<void()>;
    using TimerId = std::uint64_t;
    using FrameListenerId = std::uint64_t;

    // Something with pending I/O the loop must poll each turn (HTTP transfers, the window).
    class Source {
    public:
        virtual ~Source() = default;
        // Handles whatever is ready, without blocking.
        virtual void poll() = 0;
        // Blocks for at most maxMs waiting for I/O; the default simply returns.
        virtual void wait(double maxMs) { (void)maxMs; }
        // True while the source has work in flight.
        virtual bool busy() const { return false; }
        // The loop is being destroyed with the source still added: the source must not touch
        // the loop afterwards (not even to remove itself). The default does nothing.
        virtual void loopClosed() {}
    };

    // The real clock's two primitives: the steady time in ms, and a wait of at most ms (it may
    // return early). Tests of the real clock replace them so they need not sleep.
    struct RealClock {
        std::function<double()> now;
        std::function<void(double ms)> sleep;
        // The steady wall clock and the thread's sleep.
        static RealClock steady();
    };

    static constexpr double DEFAULT_FRAME_RATE = 60.0;
    // The longest the real clock sleeps at once when no source waits: a bound on how late an
    // outside change (a quit, a window event) is seen.
    static constexpr double MAX_IDLE_SLEEP_MS = 50.0;

    // The new loop becomes the current one until it is destroyed (loops nest like a stack).
    explicit EventLoop(ClockMode mode = ClockMode::Real);
    // A real-clock loop on the given primitives.
    EventLoop(ClockMode mode, RealClock clock);
    // Tells every source still added that the loop has closed.
    ~EventLoop() override;

    static EventLoop& current();
    static EventLoop* currentOrNull();

    ClockMode clockMode() const { return mode_; }
    // Milliseconds since the loop was made, on its clock.
    double now() const;

    // Runs fn on a later turn.
    void post(Callback fn);
    TimerId setTimeout(double ms, Callback fn);
    TimerId setInterval(double ms, Callback fn);
    void clearTimer(TimerId id);
    // The same for an owner: cancelling the token clears the timer (drops the callback), and
    // nothing runs once it is cancelled.
    void post(Callback fn, const CancelToken& token);
    TimerId setTimeout(double ms, Callback fn, const CancelToken& token);
    TimerId setInterval(double ms, Callback fn, const CancelToken& token);
    std::size_t pendingTimers() const { return timers_.size(); }
    std::size_t pendingCallbacks() const { return queue_.size(); }

    // Frame listeners run in their phase's place in the frame (FramePhase).
    FrameListenerId addFrameListener(FramePhase phase, Callback fn);
    // The same for an owner: the listener is removed when the token is cancelled (never added
    // when it already is, returning 0).
    FrameListenerId addFrameListener(FramePhase phase, const CancelToken& owner, Callback fn);
    // Removing by hand forgets the owner's hook as well.
    void removeFrameListener(FrameListenerId id);
    bool hasFrameListener(FrameListenerId id) const;
    std::size_t frameListenerCount() const { return frameListeners_.size(); }
    // 0 stops frames (the deactivated application); anything else is frames per second.
    void setFrameRate(double fps);
    double frameRate() const { return frameRate_; }
    std::uint64_t frameCount() const { return frameCount_; }

    // Runtime notices, dispatched on this loop as events of RuntimeEvents.
    void notifyActivate();
    void notifyDeactivate();
    void notifyInvoke(const std::string& reason, const std::vector<std::string>& arguments);
    // Returns false when a listener consumed the key (prevented its default action).
    bool notifyBackKey();
    void notifyTouch(const RuntimeEvents::TouchData& touch);
    // Raises the uncaught-error notice; unless a listener prevents it, the error is traced.
    void reportUncaughtError(const Error& error);
    std::uint64_t uncaughtErrorCount() const { return uncaughtErrors_; }

    void addSource(Source* source);
    void removeSource(Source* source);

    // Manual clock: moves time forward by ms, running every timer, frame and later turn that
    // falls due on the way, in order.
    void advance(double ms);
    // Manual clock: advances frame by frame until n frames have run.
    void advanceFrames(std::uint64_t n);
    // Runs later-turn callbacks (and polls sources) without moving the clock.
    void drain();

    // Real or manual: one pass of ready work; on the real clock waits up to maxWaitMs for the
    // next deadline or I/O when nothing is ready.
    void runOnce(double maxWaitMs);
    // How long the waits below give a stuck socket, thread or process before they give up. Not
    // a measure of how long anything should take: a machine under heavy load may take a minute
    // for what takes a second when it is idle, so this only catches what will never finish.
    static constexpr double REAL_WAIT_LIMIT_MS = 5 * 60 * 1000;
    // Runs until pred() holds or until realTimeoutMs of wall-clock time passed (I/O tests
    // with real sockets); returns pred(). The manual clock does not move.
    bool runUntil(const std::function<bool()>& pred, double realTimeoutMs = REAL_WAIT_LIMIT_MS);
    // Manual clock, for tests of chains that mix real sockets and timers: runs until pred()
    // holds. While a source has work in flight the loop waits on it with the clock stopped, so
    // however slow the sockets are no time-out fires; only when no source is busy and no later
    // turn is queued does the clock move, straight to the next timer or frame. Returns pred()
    // once realTimeoutMs of wall-clock time passed or nothing is left that could make it hold.
    bool advanceWhenIdleUntil(const std::function<bool()>& pred, double realTimeoutMs = REAL_WAIT_LIMIT_MS);
    // Real clock: runs until quit() or exit().
    void run();
    void quit() { quit_ = true; }
    // Ends the application with an exit code: run() returns at the end of the current turn and
    // the program's main returns the code once it has shut everything down. The first request
    // of a run decides; later ones change nothing.
    void exit(int code);
    // The code asked for by exit(), or nothing while the application is meant to go on.
    std::optional<int> exitCode() const { return exitCode_; }

private:
    struct Timer {
        TimerId id;
        double due;
        double interval;  // 0 for one-shot
        std::shared_ptr<Callback> fn;
    };
    struct FrameListener {
        FrameListenerId id;
        FramePhase phase;
        std::shared_ptr<Callback> fn;
        // The owner's token and its hook, when an owner added the listener.
        std::optional<CancelToken> owner;
        CancelToken::HookId hook = 0;
    };

    void invokeSafely(const Callback& fn);
    void drainQueue();
    void pollSources();
    bool runDueTimer();
    void runFrame();
    double nextDeadline() const;
    void setNow(double t);
    Source* busySource() const;
    // Clears the timer when the owner's token is cancelled; the hook goes when the timer ends.
    TimerId ownedTimer(TimerId id, const CancelToken& token, const std::shared_ptr<CancelToken::HookId>& hook);

    ClockMode mode_;
    RealClock clock_;
    double manualNow_ = 0;
    double realStart_ = 0;
    std::deque<Callback> queue_;
    std::map<std::pair<double, TimerId>, Timer> timers_;
    std::map<TimerId, std::pair<double, TimerId>> timerIndex_;
    std::vector<FrameListener> frameListeners_;
    std::vector<Source*> sources_;
    TimerId nextTimer_ = 1;
    FrameListenerId nextFrameListener_ = 1;
    double frameRate_ = DEFAULT_FRAME_RATE;
    double nextFrameAt_ = 0;
    std::uint64_t frameCount_ = 0;
    std::uint64_t uncaughtErrors_ = 0;
    bool quit_ = false;
    std::optional<int> exitCode_;
    EventLoop* previous_ = nullptr;
    // Cancelled when the loop goes: owners' hooks then leave its timers alone.
    CancelToken closed_;
};

}  // namespace platform
