// Tween: a handle to an animation of numbers over time: property tweens (absolute, relative or
// from-to targets, several properties each), waits, calls, and series and parallel groups of
// them, each with a delay and loops. Copies of a handle share one tween; an empty handle
// ("none") ignores control calls, so "finish it if it runs" is simply tween.finish().
//
// Units: Tween::seconds() counts seconds, Tween::frames() counts frames; calls and sets take no
// time and fit anywhere. A group's parts share one unit.
//
// Playing: play() runs it on the tween clock (TweenClock::current(), moved by the loop's frames),
// play(clock) on another clock, playManual() only when its owner calls step() or advance().
// play() shows time 0 at once: leading sets and calls run, and start values are read from the
// getters (after the delay, when there is one). finish() skips to the end: every remaining
// value lands on its target, every remaining call and completion runs. stop() ends it where it
// stands with no completion. Callbacks run synchronously inside the step that reaches them;
// give the tween its owner's token (owner()) when it moves something that may be disposed first.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Promise.h"
#include "platform/tween/Easing.h"
#include "platform/tween/TweenClock.h"
#include "platform/tween/TweenProperty.h"

namespace platform {

namespace detail {
class TweenNode;
}

class Tween {
public:
    using Callback = std::function<void()>;
    enum class Unit { Instant, Seconds, Frames };

    // One step of a time tween stepped by hand: one fixed step of play.
    static constexpr double STEP_SECONDS = 1.0 / 60.0;

    // None.
    Tween() = default;

    // A tween of `duration` seconds (or `count` frames); add its targets with to/by/from/fromTo.
    static Tween seconds(double duration, Ease ease = Easing::linear);
    static Tween frames(double count, Ease ease = Easing::linear);
    static Tween wait(double seconds);
    static Tween waitFrames(double frames);
    static Tween call(Callback fn);
    // Sets the property at once when reached (no getter needed).
    static Tween set(TweenProperty property, double value);
    // Parts run one after another; time left over by one part goes to the next.
    static Tween series(std::vector<Tween> parts);
    // Parts run together; the group ends with its longest part.
    static Tween parallel(std::vector<Tween> parts);

    // Building (before the tween first plays). Targets are read when the tween's own time begins.
    Tween& to(TweenProperty property, double target);
    Tween& by(TweenProperty property, double change);
    Tween& from(TweenProperty property, double start);
    Tween& fromTo(TweenProperty property, double start, double target);
    Tween& ease(Ease curve);
    // In the tween's own unit; a call or set given a delay counts seconds.
    Tween& delay(double amount);
    // Plays the body `count` times in all (1: once).
    Tween& loop(int count);
    Tween& loopForever();
    // Every second round plays backwards (property tweens only).
    Tween& yoyo(bool on = true);
    // The owner's token (its Lifetime's): once cancelled, the tween stops without completions,
    // its closures are dropped, and played again it never runs. One owner per tween; a group
    // takes it, not its parts.
    Tween& owner(const CancelToken& token);
    Tween& onStart(Callback fn);
    Tween& onUpdate(Callback fn);
    Tween& onComplete(Callback fn);

    // Control. play() of a paused tween resumes it; of a finished or stopped one starts it again.
    Tween& play();
    Tween& play(TweenClock& clock);
    Tween& playManual();
    void pause();
    void resume();
    void stop();
    void finish();
    // From the beginning, reading start values anew, on the clock (or by hand) as before.
    void restart();
    // By hand: one step (STEP_SECONDS or one frame), or amount of the tween's unit.
    void step();
    void advance(double amount);

    bool isNone() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool isPlaying() const;
    bool isPaused() const;
    // Playing or paused.
    bool isActive() const;
    bool isComplete() const;
    bool isStopped() const;
    Unit unit() const;
    // Delay and every loop, in the tween's unit; infinite for a forever loop.
    double duration() const;
    // Resolves (on a later turn) when the tween completes, finish() included; a stopped tween's
    // promise never settles, so nothing is called back for a disposed owner.
    Promise<void> completion() const;

    bool operator==(const Tween& other) const { return node_ == other.node_; }

private:
    explicit Tween(std::shared_ptr<detail::TweenNode> node) : node_(std::move(node)) {}
    static std::vector<std::shared_ptr<detail::TweenNode>> nodesOf(const std::vector<Tween>& parts);
    detail::TweenNode& node() const;
    detail::TweenNode& unplayed(const char* what) const;
    Tween& addTarget(TweenProperty property, int kind, double a, double b);

    std::shared_ptr<detail::TweenNode> node_;
};

}  // namespace platform
