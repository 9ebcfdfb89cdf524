// TweenNode: the inner workings behind a Tween handle: property tweens, waits, calls, series and
// parallel groups, each with its delay and loops, and the play state of a tween that runs alone.
// Only Tween and TweenClock use it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Promise.h"
#include "platform/tween/Easing.h"
#include "platform/tween/TweenProperty.h"

namespace platform {

class TweenClock;

namespace detail {

// Instant parts (calls, sets) take no time and fit in groups of either unit.
enum class TweenUnit { Instant, Seconds, Frames };
enum class TweenState { Idle, Playing, Paused, Completed, Stopped };

class TweenNode : public std::enable_shared_from_this<TweenNode> {
public:
    using Callback = std::function<void()>;

    explicit TweenNode(TweenUnit unit) : unit(unit) {}
    // Forgets the owner's hook: a tween that is gone leaves nothing on its owner's token.
    virtual ~TweenNode();
    TweenNode(const TweenNode&) = delete;
    TweenNode& operator=(const TweenNode&) = delete;

    // What the tween is; fixed before it first plays.
    TweenUnit unit;
    double delay = 0;
    int loops = 1;  // 0: forever
    bool yoyo = false;
    std::vector<Callback> onStart;
    std::vector<Callback> onUpdate;
    std::vector<Callback> onComplete;
    bool inGroup = false;
    // The owner's token: cancelling it stops the tween for good and drops its closures.
    std::optional<CancelToken> owner;
    CancelToken::HookId ownerHook = 0;
    void setOwner(const CancelToken& token);

    virtual double bodyDuration() const = 0;
    double totalDuration() const;
    virtual bool canYoyo() const { return false; }
    // Refuses trees that could never finish a step (a forever loop of nothing).
    virtual void validate() const;
    // Drops every closure (properties, callbacks), so nothing the tween captured stays alive.
    virtual void release();
    // release(), or right after the tween's current step when called from inside it.
    void releaseWhenIdle();

    // Control of a tween that runs alone (the root of its tree).
    TweenState state = TweenState::Idle;
    void play(TweenClock* clock);  // nullptr: stepped by hand
    void pause();
    void resume();
    void stop();
    void finish();
    void restart();
    // Moves the tween by amount of its own unit (seconds or frames).
    void tick(double amount);
    Promise<void> completion();
    bool onClock() const { return attached_; }

    // Moving parts of a tree; root is the tween that runs alone. advance() returns the time
    // left over once this part has finished, or nothing while it still runs.
    std::optional<double> advance(TweenNode& root, double dt);
    void skip(TweenNode& root);
    // Back to before the delay; recapture forgets the start values read from the properties.
    void reset(bool recapture);
    bool interrupted() const;
    bool done() const { return done_; }

protected:
    virtual void startBody(TweenNode& root) { (void)root; }
    virtual std::optional<double> advanceBody(TweenNode& root, double dt) = 0;
    virtual void skipBody(TweenNode& root) = 0;
    // Back to the body's start for the next loop, keeping start values.
    virtual void rewindBody() = 0;
    virtual void resetBody(bool recapture) = 0;
    static void fire(const std::vector<Callback>& callbacks, TweenNode& root);
    bool reversed_ = false;

private:
    friend class platform::TweenClock;
    void requireRoot() const;
    void attach(TweenClock* clock);
    void detach();
    void completeRoot();
    void runPending();

    double delayElapsed_ = 0;
    bool bodyStarted_ = false;
    int iteration_ = 0;
    bool done_ = false;
    // Root only.
    std::shared_ptr<TweenClock*> clockRef_;  // the clock it last played on (null once that clock is gone)
    bool attached_ = false;                  // in that clock's list (playing or paused)
    bool handStepped_ = false;
    bool advancing_ = false;
    bool skipping_ = false;
    bool pendingFinish_ = false;
    bool pendingRestart_ = false;
    bool pendingRelease_ = false;
    std::optional<Deferred<void>> completion_;
};

class PropertyTweenNode : public TweenNode {
public:
    enum class Kind { To, By, From, FromTo };
    PropertyTweenNode(TweenUnit unit, double duration, Ease ease);

    void addTarget(TweenProperty property, Kind kind, double a, double b = 0);
    void setEase(Ease ease) { ease_ = std::move(ease); }
    double bodyDuration() const override { return duration_; }
    bool canYoyo() const override { return true; }
    void release() override;

protected:
    void startBody(TweenNode& root) override;
    std::optional<double> advanceBody(TweenNode& root, double dt) override;
    void skipBody(TweenNode& root) override;
    void rewindBody() override { elapsed_ = 0; }
    void resetBody(bool recapture) override;

private:
    struct Target {
        TweenProperty property;
        Kind kind;
        double a;
        double b;
        double start = 0;
        double end = 0;
    };
    void apply(double ratio, bool atEnd);

    double duration_;
    Ease ease_;
    std::vector<Target> targets_;
    double elapsed_ = 0;
    bool captured_ = false;
};

class CallTweenNode : public TweenNode {
public:
    explicit CallTweenNode(Callback fn) : TweenNode(TweenUnit::Instant), fn_(std::move(fn)) {}
    double bodyDuration() const override { return 0; }
    void release() override;

protected:
    std::optional<double> advanceBody(TweenNode& root, double dt) override;
    void skipBody(TweenNode& root) override;
    void rewindBody() override {}
    void resetBody(bool) override {}

private:
    Callback fn_;
};

class GroupTweenNode : public TweenNode {
public:
    GroupTweenNode(bool parallel, std::vector<std::shared_ptr<TweenNode>> children);
    double bodyDuration() const override;
    void validate() const override;
    void release() override;

protected:
    std::optional<double> advanceBody(TweenNode& root, double dt) override;
    void skipBody(TweenNode& root) override;
    void rewindBody() override;
    void resetBody(bool recapture) override;

private:
    bool parallel_;
    std::vector<std::shared_ptr<TweenNode>> children_;
    std::size_t index_ = 0;  // series: the running child
};

}  // namespace detail
}  // namespace platform
