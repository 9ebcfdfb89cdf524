/*
 * Runs a tree of tweens from its root. tick() hands time down through advance() and advanceBody();
 * each part returns the time it did not use, or nothing while it still runs, so the next part of a
 * series starts with the remainder. skip() walks the same tree to its end without time. Callbacks
 * run in the middle of both walks, so the walks check root.interrupted() afterwards, and a finish,
 * restart or release asked for inside one waits in a pending flag until the root's walk has
 * returned.
 */
#include "platform/tween/TweenNode.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/tween/TweenClock.h"

namespace platform::detail {

namespace {
constexpr double INF = std::numeric_limits<double>::infinity();
// Sums of frame times drift by a few ulps: a part within this of its end is at its end.
constexpr double END_EPSILON = 1e-9;

// Clears a flag when the scope ends, also when a callback throws.
struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};
}  // namespace

// The delay counts once and the loops repeat only the body: delay 1, body 2 and 3 loops give 7.
double TweenNode::totalDuration() const {
    if (loops == 0) return INF;
    return delay + loops * bodyDuration();
}

// Without this check advance() would never leave its loop: a body of no length returns its time
// unspent, round after round.
void TweenNode::validate() const {
    if (loops == 0 && bodyDuration() <= 0)
        throw std::logic_error("[Tween] a tween that loops forever needs a duration");
}

TweenNode::~TweenNode() {
    if (owner) owner->removeHook(ownerHook);
}

void TweenNode::setOwner(const CancelToken& token) {
    if (owner) throw std::logic_error("[Tween] a tween has one owner");
    owner = token;
    // The hook holds the tween weakly, so the owner's token does not keep it alive.
    // weak_from_this() needs the node to be held by a shared_ptr already.
    ownerHook = token.onCancel([weak = weak_from_this()] {
        if (auto n = weak.lock()) {
            n->stop();
            n->releaseWhenIdle();
        }
    });
}

void TweenNode::release() {
    onStart.clear();
    onUpdate.clear();
    onComplete.clear();
}

void TweenNode::releaseWhenIdle() {
    // Clearing at once would destroy a target list or function that a walk further up the stack is
    // still using; tick() and finish() release after their walk.
    if (advancing_ || skipping_)
        pendingRelease_ = true;
    else
        release();
}

void TweenNode::fire(const std::vector<Callback>& callbacks, TweenNode& root) {
    if (callbacks.empty()) return;
    auto copy = callbacks;  // a callback may add or drop callbacks
    for (auto& fn : copy) {
        fn();
        // A callback that stops or pauses the root also cuts off the callbacks listed after it.
        if (root.interrupted()) return;
    }
}

// A skip goes on in any state but Stopped, because finish() may start from Idle or Paused and does
// not change the state first.
bool TweenNode::interrupted() const {
    if (state == TweenState::Stopped) return true;
    return !skipping_ && state != TweenState::Playing;
}

std::optional<double> TweenNode::advance(TweenNode& root, double dt) {
    if (done_) return dt;
    if (!bodyStarted_) {
        if (delayElapsed_ < delay) {
            double need = delay - delayElapsed_;
            if (dt + END_EPSILON < need) {
                delayElapsed_ += dt;
                return std::nullopt;
            }
            // A part of the step can end the delay and the rest goes to the body: with delay 0.5
            // and 0.2 already elapsed, a dt of 0.4 leaves 0.1. The max() keeps an end reached
            // through END_EPSILON from giving negative time.
            delayElapsed_ = delay;
            dt = std::max(0.0, dt - need);
        }
        // Set before the callbacks run: if onStart pauses the root, the next tick goes straight to
        // the body instead of starting it twice.
        bodyStarted_ = true;
        startBody(root);
        fire(onStart, root);
        if (root.interrupted()) return std::nullopt;
    }
    // One dt can cover several rounds: with a property body of 1, 3 loops and dt 2.5, the first
    // two rounds leave 1.5 and 0.5, and the third stops half way.
    for (;;) {
        auto left = advanceBody(root, dt);
        if (root.interrupted() || !left) return std::nullopt;
        ++iteration_;
        if (loops != 0 && iteration_ >= loops) {
            // Marked before onComplete fires, so if that callback pauses the root, the next tick
            // passes its time on without completing this part again.
            done_ = true;
            // The root's own onComplete waits for completeRoot(), after the walk, when the tween
            // can be restarted directly.
            if (this != &root) {
                fire(onComplete, root);
                if (root.interrupted()) return std::nullopt;
            }
            return left;
        }
        // Rounds count from 0, so with yoyo the second and fourth run backwards, and a yoyo of 2
        // loops ends on its start values.
        reversed_ = yoyo && iteration_ % 2 == 1;
        rewindBody();
        dt = *left;
    }
}

// Carries the part to its end through the usual stages: a part not yet begun still starts and
// fires onStart, and each remaining round of a counted loop is run.
void TweenNode::skip(TweenNode& root) {
    if (done_) return;
    if (!bodyStarted_) {
        delayElapsed_ = delay;
        bodyStarted_ = true;
        startBody(root);
        fire(onStart, root);
        if (root.interrupted()) return;
    }
    for (;;) {
        skipBody(root);
        if (root.interrupted()) return;
        ++iteration_;
        // A forever loop ends with the round it is in.
        if (loops == 0 || iteration_ >= loops) {
            done_ = true;
            if (this != &root) fire(onComplete, root);
            return;
        }
        reversed_ = yoyo && iteration_ % 2 == 1;
        rewindBody();
    }
}

void TweenNode::reset(bool recapture) {
    delayElapsed_ = 0;
    bodyStarted_ = false;
    iteration_ = 0;
    done_ = false;
    reversed_ = false;
    resetBody(recapture);
}

// ---- control of a tween that runs alone ----

void TweenNode::attach(TweenClock* clock) {
    if (clock) {
        // Playing a paused tween on the clock it is already on keeps its one entry in that clock's
        // list.
        if (attached_ && *clockRef_ == clock) return;
        detach();
        clockRef_ = clock->self_;
        clock->attach(shared_from_this());
        attached_ = true;
        handStepped_ = false;
    } else {
        detach();
        clockRef_.reset();
        handStepped_ = true;
    }
}

void TweenNode::detach() {
    if (attached_ && clockRef_ && *clockRef_) (*clockRef_)->detach(this);
    // clockRef_ stays set, so restart() can find the last clock after the tween has ended.
    attached_ = false;
}

void TweenNode::play(TweenClock* clock) {
    requireRoot();
    if (advancing_ || skipping_) {
        // Asked from one of its own callbacks: a running tween just keeps running.
        if (state == TweenState::Paused) state = TweenState::Playing;
        return;
    }
    // A tween that has ended plays from its beginning and reads its start values anew; a paused
    // one goes on from where it was.
    if (state == TweenState::Completed || state == TweenState::Stopped) {
        reset(true);
        state = TweenState::Idle;
    }
    if (state == TweenState::Idle) validate();
    if (owner && owner->isCancelled()) {
        state = TweenState::Stopped;
        return;
    }
    bool fresh = state == TweenState::Idle;
    state = TweenState::Playing;
    // Attached before the first tick, since tick(0) can already complete a tween made only of
    // instant parts, and completeRoot() must then find it attached to take it off the clock.
    attach(clock);
    // Time 0 shows at once: leading sets and calls run and start values are read now.
    if (fresh) tick(0);
}

void TweenNode::requireRoot() const {
    if (inGroup) throw std::logic_error("[Tween] a tween inside a group is controlled through its group");
}

void TweenNode::pause() {
    requireRoot();
    if (state == TweenState::Playing) state = TweenState::Paused;
}

void TweenNode::resume() {
    requireRoot();
    if (state != TweenState::Paused) return;
    state = TweenState::Playing;
    // The pause may have cut a walk short before parts that need no time; they run now, not a
    // frame later. Inside a walk no tick is needed, as the walk reads the state again after the
    // callback.
    if (!advancing_) tick(0);
}

void TweenNode::stop() {
    requireRoot();
    if (state == TweenState::Completed || state == TweenState::Stopped) return;
    state = TweenState::Stopped;
    // A stop overrides a finish or restart asked for earlier in the same walk. completion_ is left
    // alone, so a later play that completes can still resolve it.
    pendingFinish_ = pendingRestart_ = false;
    detach();
}

void TweenNode::finish() {
    requireRoot();
    if (state == TweenState::Completed || state == TweenState::Stopped || skipping_) return;
    if (advancing_) {
        pendingFinish_ = true;
        return;
    }
    if (state == TweenState::Idle) validate();
    // A callback may drop the last outside reference to this tween; keep holds it until the flags
    // below have been read.
    auto keep = shared_from_this();
    {
        // The flag must be down before restart() below, which only records a request while it is
        // set.
        FlagScope scope(skipping_);
        skip(*this);
    }
    if (pendingRelease_) {
        pendingRelease_ = false;
        release();
    }
    if (state == TweenState::Stopped) return;
    if (pendingRestart_) {
        pendingRestart_ = false;
        restart();
        return;
    }
    completeRoot();
}

void TweenNode::restart() {
    requireRoot();
    if (advancing_ || skipping_) {
        pendingRestart_ = true;
        return;
    }
    TweenClock* clock = clockRef_ ? *clockRef_ : nullptr;
    // A tween that was never played, or whose clock is gone, takes the current clock; one stepped
    // by hand stays off any clock. current() may throw, so it is asked before anything is reset.
    if (!clock && !handStepped_) clock = &TweenClock::current();
    detach();
    reset(true);
    state = TweenState::Idle;
    play(clock);
}

void TweenNode::tick(double amount) {
    requireRoot();
    if (state != TweenState::Playing || advancing_ || skipping_) return;
    auto keep = shared_from_this();
    std::optional<double> left;
    {
        FlagScope scope(advancing_);
        left = advance(*this, amount);
    }
    if (pendingRelease_) {
        pendingRelease_ = false;
        release();
    }
    if (state == TweenState::Stopped) return;
    // Requests come before completion, so a restart asked for in the last step replaces it. A
    // finish asked for there still completes: skip() returns at once on a done tree and finish()
    // goes on to completeRoot().
    if (pendingRestart_ || pendingFinish_) {
        runPending();
        return;
    }
    if (left && state == TweenState::Playing) completeRoot();
}

void TweenNode::runPending() {
    // When both were asked for, restart wins and the finish is dropped.
    if (pendingRestart_) {
        pendingRestart_ = pendingFinish_ = false;
        restart();
    } else if (pendingFinish_) {
        pendingFinish_ = false;
        finish();
    }
}

void TweenNode::completeRoot() {
    // State and clock are settled before the callbacks, so one of them can call restart() or
    // play() directly and its new attachment is not undone here.
    state = TweenState::Completed;
    detach();
    auto callbacks = onComplete;
    for (auto& fn : callbacks) {
        fn();
        if (state != TweenState::Completed) break;  // restarted or stopped from its own completion
    }
    if (completion_) {
        auto d = std::move(*completion_);
        // Emptied before resolving, so a completion() asked for during a later run gets a promise
        // of its own.
        completion_.reset();
        if (EventLoop::currentOrNull()) d.resolve();
    }
}

Promise<void> TweenNode::completion() {
    if (state == TweenState::Completed) return Promise<void>::resolved();
    if (!completion_) completion_.emplace();
    return completion_->promise();
}

// ---- property tweens and waits ----

PropertyTweenNode::PropertyTweenNode(TweenUnit unit, double duration, Ease ease)
    : TweenNode(unit), duration_(std::max(0.0, duration)), ease_(std::move(ease)) {
    if (!ease_) ease_ = Easing::linear;
}

void PropertyTweenNode::addTarget(TweenProperty property, Kind kind, double a, double b) {
    if (!property.set) throw std::logic_error("[Tween] a tweened property needs a setter");
    // To, By and From read the present value in startBody(); FromTo brings both ends and needs no
    // getter.
    if (kind != Kind::FromTo && !property.get)
        throw std::logic_error("[Tween] a property tweened from its present value needs a getter");
    targets_.push_back(Target{std::move(property), kind, a, b});
}

void PropertyTweenNode::release() {
    TweenNode::release();
    targets_.clear();
    // Drops whatever the old curve captured while leaving ease_ callable.
    ease_ = Easing::linear;
}

void PropertyTweenNode::startBody(TweenNode&) {
    // Start values survive reset(false), so a child of a looping group repeats the same path: a By
    // of 10 from 5 runs 5 to 15 in each round, not 15 to 25 in the second.
    if (captured_) return;
    captured_ = true;
    for (auto& t : targets_) {
        switch (t.kind) {
            case Kind::To:
                t.start = t.property.get();
                t.end = t.a;
                break;
            case Kind::By:
                t.start = t.property.get();
                t.end = t.start + t.a;
                break;
            case Kind::From:
                t.end = t.property.get();
                t.start = t.a;
                break;
            case Kind::FromTo:
                t.start = t.a;
                t.end = t.b;
                break;
        }
    }
}

void PropertyTweenNode::apply(double ratio, bool atEnd) {
    if (atEnd) {
        // The last value is the target itself, not a curve's rounding of it.
        for (auto& t : targets_) t.property.set(reversed_ ? t.start : t.end);
        return;
    }
    // Mirroring the ratio before easing makes the way back retrace the same curve: at ratio 0.25 a
    // reversed linear tween from 10 to 20 gives 17.5.
    double eased = ease_(reversed_ ? 1 - ratio : ratio);
    for (auto& t : targets_) t.property.set(t.start + (t.end - t.start) * eased);
}

std::optional<double> PropertyTweenNode::advanceBody(TweenNode& root, double dt) {
    elapsed_ += dt;
    // A duration of 0 ends here for a dt of 0 or more, so the division below is not reached with
    // it. With duration 1, elapsed 0.9 and dt 0.25, about 0.15 is left for what follows.
    if (elapsed_ + END_EPSILON >= duration_) {
        double left = std::max(0.0, elapsed_ - duration_);
        elapsed_ = duration_;
        apply(1, true);
        fire(onUpdate, root);
        return left;
    }
    apply(elapsed_ / duration_, false);
    fire(onUpdate, root);
    return std::nullopt;
}

void PropertyTweenNode::skipBody(TweenNode& root) {
    elapsed_ = duration_;
    apply(1, true);
    fire(onUpdate, root);
}

void PropertyTweenNode::resetBody(bool recapture) {
    elapsed_ = 0;
    if (recapture) captured_ = false;
}

// ---- calls ----

void CallTweenNode::release() {
    TweenNode::release();
    fn_ = nullptr;
}

// A call uses no time and returns dt whole, so the next part of a series starts in the same step.
std::optional<double> CallTweenNode::advanceBody(TweenNode&, double dt) {
    if (fn_) fn_();
    return dt;
}

void CallTweenNode::skipBody(TweenNode&) {
    if (fn_) fn_();
}

// ---- series and parallel groups ----

namespace {
// Calls and sets adapt to their neighbours: a call beside a tween in seconds gives Seconds, and a
// group of instant parts alone stays Instant.
TweenUnit groupUnit(const std::vector<std::shared_ptr<TweenNode>>& children) {
    TweenUnit unit = TweenUnit::Instant;
    for (auto& c : children) {
        if (c->unit == TweenUnit::Instant) continue;
        if (unit != TweenUnit::Instant && unit != c->unit)
            throw std::logic_error("[Tween] a group cannot mix tweens in seconds with tweens in frames");
        unit = c->unit;
    }
    return unit;
}
}  // namespace

GroupTweenNode::GroupTweenNode(bool parallel, std::vector<std::shared_ptr<TweenNode>> children)
    : TweenNode(groupUnit(children)), parallel_(parallel), children_(std::move(children)) {
    for (auto& c : children_) {
        if (c->inGroup) throw std::logic_error("[Tween] a tween can belong to one group only");
        if (c->state != TweenState::Idle) throw std::logic_error("[Tween] a tween that has played cannot join a group");
        if (c->owner) throw std::logic_error("[Tween] give the owner to the group, not to its parts");
        // From here requireRoot() refuses direct control of the child; its own state stays Idle
        // and the walks go by the root's.
        c->inGroup = true;
    }
}

// Children of 2 and 3 give 3 in parallel and 5 in series; a child that loops forever makes the
// group infinite.
double GroupTweenNode::bodyDuration() const {
    double total = 0;
    for (auto& c : children_) {
        double d = c->totalDuration();
        total = parallel_ ? std::max(total, d) : total + d;
    }
    return total;
}

void GroupTweenNode::validate() const {
    TweenNode::validate();
    for (auto& c : children_) c->validate();
}

void GroupTweenNode::release() {
    TweenNode::release();
    for (auto& c : children_) c->release();
}

std::optional<double> GroupTweenNode::advanceBody(TweenNode& root, double dt) {
    if (parallel_) {
        bool allDone = true;
        std::optional<double> least;
        for (auto& c : children_) {
            if (c->done()) continue;
            auto left = c->advance(root, dt);
            if (root.interrupted()) return std::nullopt;
            if (!left)
                allDone = false;
            else
                least = least ? std::min(*least, *left) : *left;
        }
        fire(onUpdate, root);
        if (!allDone || root.interrupted()) return std::nullopt;
        // With no child to run, as in an empty group, no time was used and dt passes on whole.
        return least.value_or(dt);
    }
    // One dt can run through several children: with two tweens of 0.3 and a dt of 0.5, the second
    // starts with 0.2.
    while (index_ < children_.size()) {
        auto left = children_[index_]->advance(root, dt);
        if (root.interrupted() || !left) {
            if (!root.interrupted()) fire(onUpdate, root);
            return std::nullopt;
        }
        dt = *left;
        ++index_;
    }
    fire(onUpdate, root);
    if (root.interrupted()) return std::nullopt;
    return dt;
}

void GroupTweenNode::skipBody(TweenNode& root) {
    if (parallel_) {
        for (auto& c : children_) {
            c->skip(root);
            if (root.interrupted()) return;
        }
    } else {
        for (; index_ < children_.size(); ++index_) {
            children_[index_]->skip(root);
            if (root.interrupted()) return;
        }
    }
    fire(onUpdate, root);
}

void GroupTweenNode::rewindBody() {
    index_ = 0;
    // Each child's own delay runs again in every round, while the group's delay does not.
    for (auto& c : children_) c->reset(false);
}

void GroupTweenNode::resetBody(bool recapture) {
    index_ = 0;
    for (auto& c : children_) c->reset(recapture);
}

}  // namespace platform::detail
