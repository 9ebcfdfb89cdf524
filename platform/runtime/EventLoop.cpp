/*
 * Runs everything on one thread: queued callbacks, timers, frames and polled sources. Callbacks go
 * through invokeSafely, which turns an exception into an uncaught-error event, and the queue is
 * drained after each one. runOnce makes one pass on either clock and may then wait; advance
 * instead moves the manual clock from deadline to deadline. Timers sit in a map ordered by due
 * time, with a second map from id to key that must change with it. Hooks left with owners' tokens
 * hold a copy of closed_, so they can tell when the loop is gone.
 */
#include "platform/runtime/EventLoop.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/runtime/Log.h"

namespace platform {

namespace {
// One per thread; loops on the same thread are chained through previous_.
thread_local EventLoop* g_current = nullptr;

// The deadline when no timer is set and frames are stopped.
constexpr double NO_DEADLINE = 1e300;

double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

EventLoop::RealClock EventLoop::RealClock::steady() {
    return RealClock{steadyMs, [](double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }};
}

EventLoop::EventLoop(ClockMode mode) : EventLoop(mode, RealClock::steady()) {}

EventLoop::EventLoop(ClockMode mode, RealClock clock) : mode_(mode), clock_(std::move(clock)) {
    // Checked before g_current changes, so a constructor that throws leaves the earlier loop
    // current.
    if (!clock_.now || !clock_.sleep) throw std::invalid_argument("[EventLoop] the real clock needs both primitives");
    realStart_ = clock_.now();
    previous_ = g_current;
    g_current = this;
    // The first frame is due one full interval after the start, about 16.7 ms at the default rate.
    nextFrameAt_ = 1000.0 / frameRate_;
}

EventLoop::~EventLoop() {
    // A source may remove itself (or another) while it is told.
    while (!sources_.empty()) {
        Source* source = sources_.back();
        // Popped before it is told, so a source that calls removeSource from loopClosed finds
        // nothing to erase and the loop still ends.
        sources_.pop_back();
        source->loopClosed();
    }
    // Must come while the members still exist: from here on a token cancelled by its owner no
    // longer reaches clearTimer or removeFrameListener.
    closed_.cancel();
    // Owners that outlive the loop keep no hook into it.
    for (auto& l : frameListeners_)
        if (l.owner) l.owner->removeHook(l.hook);
    if (g_current == this) g_current = previous_;
}

EventLoop& EventLoop::current() {
    if (!g_current) throw std::logic_error("[EventLoop] no event loop exists on this thread");
    return *g_current;
}

EventLoop* EventLoop::currentOrNull() { return g_current; }

// Both clocks count from the loop's creation, so deadlines start near 0 in either mode.
double EventLoop::now() const { return mode_ == ClockMode::Manual ? manualNow_ : clock_.now() - realStart_; }

// Only queues: fn runs from drainQueue, not inside this call.
void EventLoop::post(Callback fn) { queue_.push_back(std::move(fn)); }

EventLoop::TimerId EventLoop::setTimeout(double ms, Callback fn) {
    TimerId id = nextTimer_++;
    // A negative delay counts as 0. Such a timer is due at once but still waits for runDueTimer.
    double due = now() + std::max(0.0, ms);
    // The id breaks ties and keeps keys unique: of two timers due at 100 with ids 3 and 4, 3 fires
    // first.
    auto key = std::make_pair(due, id);
    timers_.emplace(key, Timer{id, due, 0, std::make_shared<Callback>(std::move(fn))});
    timerIndex_[id] = key;
    return id;
}

void EventLoop::post(Callback fn, const CancelToken& token) {
    if (token.isCancelled()) return;
    // The token may be cancelled while the callback waits in the queue, so the check has to travel
    // with the callback.
    post(token.guard(std::move(fn)));
}

EventLoop::TimerId EventLoop::ownedTimer(TimerId id, const CancelToken& token,
                                         const std::shared_ptr<CancelToken::HookId>& hook) {
    *hook = token.onCancel([this, id, closed = closed_] {
        if (!closed.isCancelled()) clearTimer(id);
    });
    return id;
}

EventLoop::TimerId EventLoop::setTimeout(double ms, Callback fn, const CancelToken& token) {
    // Timer ids start at 1, so 0 matches no timer and clearTimer(0) does nothing.
    if (token.isCancelled()) return 0;
    // The callback needs the hook's id, but the hook needs the timer's id, which exists only once
    // the callback is stored. This shared cell is filled in by ownedTimer afterwards.
    auto hook = std::make_shared<CancelToken::HookId>(0);
    TimerId id = setTimeout(ms, [token, hook, fn = std::move(fn)] {
        // A one-shot timer is finished here; without this a long-lived token would gather a hook
        // for every timeout that fired.
        token.removeHook(*hook);
        if (!token.isCancelled()) fn();
    });
    return ownedTimer(id, token, hook);
}

EventLoop::TimerId EventLoop::setInterval(double ms, Callback fn, const CancelToken& token) {
    if (token.isCancelled()) return 0;
    auto hook = std::make_shared<CancelToken::HookId>(0);
    // The callback does not drop the hook, because the interval goes on and a later cancel must
    // still clear it.
    TimerId id = setInterval(ms, token.guard(std::move(fn)));
    return ownedTimer(id, token, hook);
}

// The first call comes one interval from now. runDueTimer puts the timer back under the same id,
// so the id stays good for clearTimer.
EventLoop::TimerId EventLoop::setInterval(double ms, Callback fn) {
    // An interval shorter than a millisecond would spin; one millisecond is the floor.
    double interval = std::max(1.0, ms);
    TimerId id = nextTimer_++;
    double due = now() + interval;
    auto key = std::make_pair(due, id);
    timers_.emplace(key, Timer{id, due, interval, std::make_shared<Callback>(std::move(fn))});
    timerIndex_[id] = key;
    return id;
}

// An unknown id, or that of a one-shot timer that has fired, is ignored. The index supplies the
// key, so its entry is erased last.
void EventLoop::clearTimer(TimerId id) {
    auto found = timerIndex_.find(id);
    if (found == timerIndex_.end()) return;
    timers_.erase(found->second);
    timerIndex_.erase(found);
}

EventLoop::FrameListenerId EventLoop::addFrameListener(FramePhase phase, Callback fn) {
    FrameListenerId id = nextFrameListener_++;
    FrameListener l{id, phase, std::make_shared<Callback>(std::move(fn)), std::nullopt, 0};
    // Inserting before the first later phase keeps the list sorted by phase, then by adding order.
    // With Input, Scene, Draw present, a new Scene listener lands just before Draw.
    auto pos = std::find_if(frameListeners_.begin(), frameListeners_.end(),
                            [&](const FrameListener& x) { return x.phase > phase; });
    frameListeners_.insert(pos, std::move(l));
    return id;
}

EventLoop::FrameListenerId EventLoop::addFrameListener(FramePhase phase, const CancelToken& owner, Callback fn) {
    if (owner.isCancelled()) return 0;
    FrameListenerId id = addFrameListener(phase, std::move(fn));
    auto it = std::find_if(frameListeners_.begin(), frameListeners_.end(),
                           [&](const FrameListener& l) { return l.id == id; });
    it->owner = owner;
    it->hook = owner.onCancel([this, id, closed = closed_] {
        if (!closed.isCancelled()) removeFrameListener(id);
    });
    return id;
}

void EventLoop::removeFrameListener(FrameListenerId id) {
    auto it = std::find_if(frameListeners_.begin(), frameListeners_.end(),
                           [&](const FrameListener& l) { return l.id == id; });
    if (it == frameListeners_.end()) return;
    // Done while the entry still holds the token and hook id; erasing it first would lose both.
    if (it->owner) it->owner->removeHook(it->hook);
    frameListeners_.erase(it);
}

bool EventLoop::hasFrameListener(FrameListenerId id) const {
    return std::any_of(frameListeners_.begin(), frameListeners_.end(),
                       [&](const FrameListener& l) { return l.id == id; });
}

void EventLoop::setFrameRate(double fps) {
    frameRate_ = std::max(0.0, fps);
    // Counted from now, so frames missed while stopped are not made up: 50 fps set at 200 ms gives
    // the next frame at 220. At rate 0 the old value stays but is not consulted.
    if (frameRate_ > 0) nextFrameAt_ = now() + 1000.0 / frameRate_;
}

void EventLoop::notifyActivate() { dispatchEventWith(RuntimeEvents::ACTIVATE); }
void EventLoop::notifyDeactivate() { dispatchEventWith(RuntimeEvents::DEACTIVATE); }

void EventLoop::notifyInvoke(const std::string& reason, const std::vector<std::string>& arguments) {
    dispatchEventWith(RuntimeEvents::INVOKE, RuntimeEvents::InvokeData{reason, arguments});
}

bool EventLoop::notifyBackKey() { return dispatchEventWith(RuntimeEvents::BACK_KEY); }

void EventLoop::notifyTouch(const RuntimeEvents::TouchData& touch) {
    dispatchEventWith(RuntimeEvents::TOUCH, touch);
}

void EventLoop::reportUncaughtError(const Error& error) {
    ++uncaughtErrors_;
    Event e(RuntimeEvents::UNCAUGHT_ERROR, error);
    // Stays true if a listener throws, so the original error is still logged.
    bool proceed = true;
    try {
        proceed = dispatchEvent(e);
    } catch (...) {
        // A failing error handler must not recurse into itself.
        Log::error("[EventLoop] uncaught-error listener failed");
    }
    if (proceed) Log::error("[EventLoop] uncaught error: " + error.stackTrace());
}

void EventLoop::addSource(Source* source) {
    // Adding a source twice keeps one entry, so it is polled once per pass.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void EventLoop::removeSource(Source* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void EventLoop::invokeSafely(const Callback& fn) {
    try {
        fn();
    } catch (...) {
        reportUncaughtError(Error::fromCurrentException());
    }
}

void EventLoop::drainQueue() {
    // FIFO: callbacks queued while draining run in the same drain, after those queued before.
    while (!queue_.empty()) {
        // Taken out of the queue before it runs, because fn may post and so change the deque.
        Callback fn = std::move(queue_.front());
        queue_.pop_front();
        invokeSafely(fn);
    }
}

void EventLoop::pollSources() {
    // Polling may add or remove sources, so the walk uses a copy. The pointer is looked up in the
    // live list before use, since a removed source may already be destroyed.
    auto copy = sources_;
    for (Source* s : copy) {
        if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) continue;
        try {
            s->poll();
        } catch (...) {
            reportUncaughtError(Error::fromCurrentException());
        }
        drainQueue();
    }
}

// Runs at most one timer and reports whether it did. Callers repeat it, so the earliest deadline
// is chosen afresh after each callback.
bool EventLoop::runDueTimer() {
    if (timers_.empty()) return false;
    auto it = timers_.begin();
    if (it->first.first > now()) return false;
    Timer t = it->second;
    timers_.erase(it);
    timerIndex_.erase(t.id);
    if (t.interval > 0) {
        // Counted from the old deadline, not from now, so intervals do not drift. With an interval
        // of 100 due at 100 but seen at 350, the real clock moves on to 450; the manual clock
        // keeps 200.
        double due = t.due + t.interval;
        // A real clock that fell far behind does not fire a burst of catch-up intervals.
        if (due <= now() && mode_ == ClockMode::Real) due = now() + t.interval;
        auto key = std::make_pair(due, t.id);
        // Put back before the callback runs, so the callback can clear its own interval.
        timers_.emplace(key, Timer{t.id, due, t.interval, t.fn});
        timerIndex_[t.id] = key;
    }
    auto fn = t.fn;
    invokeSafely(*fn);
    drainQueue();
    return true;
}

// Needs a frame rate above 0, which both callers check. The next frame is scheduled before any
// listener runs, so a listener's setFrameRate is not overwritten.
void EventLoop::runFrame() {
    ++frameCount_;
    double interval = 1000.0 / frameRate_;
    nextFrameAt_ += interval;
    // A frame that ran late skips the ones it missed: at 50 fps, one due at 100 but run at 170 is
    // followed by one at 190. On the manual clock the next line adds the interval.
    if (nextFrameAt_ <= now()) nextFrameAt_ = now() + (mode_ == ClockMode::Real ? interval : 0.0);
    if (mode_ == ClockMode::Manual && nextFrameAt_ <= now()) nextFrameAt_ = now() + interval;
    // Listeners added during the frame wait for the next one; those removed during it are skipped
    // by the check below.
    std::vector<FrameListener> snapshot = frameListeners_;
    for (auto& l : snapshot) {
        if (!hasFrameListener(l.id)) continue;
        invokeSafely(*l.fn);
        drainQueue();
    }
    invokeSafely([this] { dispatchEventWith(RuntimeEvents::ENTER_FRAME); });
    drainQueue();
}

double EventLoop::nextDeadline() const {
    double next = NO_DEADLINE;
    if (!timers_.empty()) next = timers_.begin()->first.first;
    if (frameRate_ > 0) next = std::min(next, nextFrameAt_);
    return next;
}

void EventLoop::setNow(double t) {
    // Time does not go back: an overdue deadline leaves the clock where it is.
    if (t > manualNow_) manualNow_ = t;
}

void EventLoop::drain() {
    drainQueue();
    pollSources();
    drainQueue();
}

void EventLoop::advance(double ms) {
    if (mode_ != ClockMode::Manual) throw std::logic_error("[EventLoop] advance() needs the manual clock");
    // Fixed before any callback runs. At 50 fps from 0, advance(50) with a timer at 30 stops at
    // 20, 30 and 40, then ends at 50.
    double target = manualNow_ + std::max(0.0, ms);
    drain();
    for (;;) {
        double next = nextDeadline();
        // A deadline exactly at the target still runs.
        if (next > target) break;
        setNow(next);
        pollSources();
        while (runDueTimer()) {
        }
        // Timers due at this same moment have already run, so the frame sees their effects.
        if (frameRate_ > 0 && nextFrameAt_ <= manualNow_) runFrame();
    }
    setNow(target);
    // Callbacks run here may set timers with no delay; the last loop fires those too.
    drain();
    while (runDueTimer()) {
    }
}

void EventLoop::advanceFrames(std::uint64_t n) {
    if (frameRate_ <= 0) throw std::logic_error("[EventLoop] advanceFrames() with frame rate 0");
    // Each step goes only as far as the next frame, firing the timers on the way.
    std::uint64_t goal = frameCount_ + n;
    while (frameCount_ < goal) advance(std::max(0.0, nextFrameAt_ - manualNow_));
}

void EventLoop::runOnce(double maxWaitMs) {
    // Later turns that were waiting count as work done: the pass does not sleep after them.
    bool ran = !queue_.empty();
    drainQueue();
    pollSources();
    while (runDueTimer()) ran = true;
    if (frameRate_ > 0 && nextFrameAt_ <= now()) {
        runFrame();
        ran = true;
    }
    if (ran || !queue_.empty()) return;
    double wait = maxWaitMs;
    // With maxWaitMs 100 and a frame due in 12 ms, the wait is 12.
    if (mode_ == ClockMode::Real) wait = std::min(wait, std::max(0.0, nextDeadline() - now()));
    if (wait <= 0) return;
    if (Source* busy = busySource()) {
        // The source waits in place of the sleep, so that its I/O can end the wait early.
        busy->wait(wait);
    } else if (mode_ == ClockMode::Real) {
        clock_.sleep(std::min(wait, MAX_IDLE_SLEEP_MS));
    }
}

EventLoop::Source* EventLoop::busySource() const {
    Source* busy = nullptr;
    for (Source* s : sources_)
        if (s->busy()) busy = s;
    return busy;
}

bool EventLoop::runUntil(const std::function<bool()>& pred, double realTimeoutMs) {
    // Wall-clock time rather than clock_, so the limit also holds when the loop's own clock is
    // manual or replaced.
    double start = steadyMs();
    drain();
    while (!pred()) {
        if (steadyMs() - start > realTimeoutMs) return false;
        if (mode_ == ClockMode::Manual) {
            // Timers and frames do not run here on the manual clock, only queued callbacks and
            // sources.
            drain();
            if (pred()) break;
            if (Source* busy = busySource()) busy->wait(10);
            else std::this_thread::yield();
        } else {
            runOnce(10);
        }
    }
    return true;
}

bool EventLoop::advanceWhenIdleUntil(const std::function<bool()>& pred, double realTimeoutMs) {
    if (mode_ != ClockMode::Manual) throw std::logic_error("[EventLoop] advanceWhenIdleUntil() needs the manual clock");
    const double start = steadyMs();
    drain();
    while (!pred()) {
        if (steadyMs() - start > realTimeoutMs) return false;
        // What is due now (a zero delay) runs before anything waits.
        bool ran = false;
        while (runDueTimer()) ran = true;
        // Back to pred() first, as a timer may have made it true or started I/O that must be
        // waited for.
        if (ran) continue;
        if (Source* busy = busySource()) {
            busy->wait(10);
            drain();
            continue;
        }
        if (!queue_.empty()) {
            drain();
            continue;
        }
        const double next = nextDeadline();
        // No timer is set and frames are stopped, so more waiting would change nothing.
        if (next >= NO_DEADLINE) return pred();
        advance(std::max(0.0, next - manualNow_));
    }
    return true;
}

void EventLoop::run() {
    // An exit code set before run() makes it return at once, while an earlier quit() is forgotten.
    quit_ = exitCode_.has_value();
    while (!quit_) runOnce(100);
}

void EventLoop::exit(int code) {
    if (!exitCode_) exitCode_ = code;
    quit_ = true;
}

}  // namespace platform
