/*
 * Builds tween nodes and forwards the handle's calls to them. The factories make property, call or
 * group nodes, and the chained setters write into the node and return the same handle. Setters
 * that shape the animation go through unplayed(), which throws once the node has left Idle or
 * joined a group, whereas callbacks may be added at any time. Setters, play calls and the unit,
 * duration and completion queries throw on an empty handle, while the other control calls and the
 * state tests put up with it.
 */
#include "platform/tween/Tween.h"

#include <stdexcept>
#include <string>

#include "platform/tween/TweenNode.h"

namespace platform {

using detail::TweenNode;
using detail::TweenState;
using detail::TweenUnit;


Tween Tween::seconds(double duration, Ease ease) {
    return Tween(std::make_shared<detail::PropertyTweenNode>(TweenUnit::Seconds, duration, std::move(ease)));
}

Tween Tween::frames(double count, Ease ease) {
    return Tween(std::make_shared<detail::PropertyTweenNode>(TweenUnit::Frames, count, std::move(ease)));
}

// A wait is a property tween made without targets, so only its time passes.
Tween Tween::wait(double seconds) { return Tween::seconds(seconds); }
Tween Tween::waitFrames(double frames) { return Tween::frames(frames); }

Tween Tween::call(Callback fn) { return Tween(std::make_shared<detail::CallTweenNode>(std::move(fn))); }

Tween Tween::set(TweenProperty property, double value) {
    auto node = std::make_shared<detail::PropertyTweenNode>(TweenUnit::Instant, 0, Easing::linear);
    // FromTo gives both ends, so no start value has to be read, and equal ends leave value as the
    // only result.
    node->addTarget(std::move(property), detail::PropertyTweenNode::Kind::FromTo, value, value);
    return Tween(node);
}

std::vector<std::shared_ptr<TweenNode>> Tween::nodesOf(const std::vector<Tween>& parts) {
    std::vector<std::shared_ptr<TweenNode>> nodes;
    nodes.reserve(parts.size());
    for (auto& p : parts) {
        // An empty handle would put a null node into the group.
        if (!p.node_) throw std::logic_error("[Tween] a group cannot hold none");
        nodes.push_back(p.node_);
    }
    return nodes;
}

// The group shares its parts' nodes instead of copying them, so handles the caller kept still
// refer to the same parts. The flag picks parallel (true) or one after another (false).
Tween Tween::series(std::vector<Tween> parts) {
    return Tween(std::make_shared<detail::GroupTweenNode>(false, nodesOf(parts)));
}

Tween Tween::parallel(std::vector<Tween> parts) {
    return Tween(std::make_shared<detail::GroupTweenNode>(true, nodesOf(parts)));
}

TweenNode& Tween::node() const {
    if (!node_) throw std::logic_error("[Tween] this tween is none");
    return *node_;
}

TweenNode& Tween::unplayed(const char* what) const {
    auto& n = node();
    // Both conditions count: a part of a group is refused even while it is Idle.
    if (n.state != TweenState::Idle || n.inGroup)
        throw std::logic_error(std::string("[Tween] ") + what + " must be set before the tween plays or joins a group");
    return n;
}

// kind travels as an int because Tween.h only forward-declares TweenNode and can't name
// PropertyTweenNode::Kind. a is the target, change or start, depending on kind; b is the target
// for FromTo and 0 otherwise.
Tween& Tween::addTarget(TweenProperty property, int kind, double a, double b) {
    auto* leaf = dynamic_cast<detail::PropertyTweenNode*>(&unplayed("a target"));
    // The cast alone would let a set() through, since that is a property node too, so the unit is
    // tested as well.
    if (!leaf || leaf->unit == TweenUnit::Instant)
        throw std::logic_error("[Tween] targets belong to a tween made by seconds() or frames()");
    leaf->addTarget(std::move(property), static_cast<detail::PropertyTweenNode::Kind>(kind), a, b);
    return *this;
}

Tween& Tween::to(TweenProperty p, double target) {
    return addTarget(std::move(p), static_cast<int>(detail::PropertyTweenNode::Kind::To), target, 0);
}
Tween& Tween::by(TweenProperty p, double change) {
    return addTarget(std::move(p), static_cast<int>(detail::PropertyTweenNode::Kind::By), change, 0);
}
Tween& Tween::from(TweenProperty p, double start) {
    return addTarget(std::move(p), static_cast<int>(detail::PropertyTweenNode::Kind::From), start, 0);
}
Tween& Tween::fromTo(TweenProperty p, double start, double target) {
    return addTarget(std::move(p), static_cast<int>(detail::PropertyTweenNode::Kind::FromTo), start, target);
}

Tween& Tween::ease(Ease curve) {
    auto* leaf = dynamic_cast<detail::PropertyTweenNode*>(&unplayed("the ease"));
    if (!leaf) throw std::logic_error("[Tween] only a property tween has an ease");
    leaf->setEase(std::move(curve));
    return *this;
}

Tween& Tween::delay(double amount) {
    auto& n = unplayed("the delay");
    // A delay has to be measured in some unit, so a call or set turns to seconds when it gets one.
    // delay(0) leaves it Instant, and a negative amount is stored as 0.
    if (n.unit == TweenUnit::Instant && amount > 0) n.unit = TweenUnit::Seconds;
    n.delay = std::max(0.0, amount);
    return *this;
}

Tween& Tween::loop(int count) {
    // 0 is the stored value for endless looping, so letting it through would turn loop(0) into
    // loopForever().
    if (count < 1) throw std::logic_error("[Tween] loop(count) needs a count of 1 or more; use loopForever()");
    unplayed("the loop count").loops = count;
    return *this;
}

Tween& Tween::loopForever() {
    unplayed("the loop count").loops = 0;
    return *this;
}

Tween& Tween::yoyo(bool on) {
    auto& n = unplayed("yoyo");
    // Only turning it on depends on the kind of tween; yoyo(false) is accepted for each kind.
    if (on && !n.canYoyo()) throw std::logic_error("[Tween] only a property tween can play backwards");
    n.yoyo = on;
    return *this;
}

Tween& Tween::owner(const CancelToken& token) {
    unplayed("the owner").setOwner(token);
    return *this;
}

// Callbacks add up: each call appends, and none replaces an earlier one.
Tween& Tween::onStart(Callback fn) {
    node().onStart.push_back(std::move(fn));
    return *this;
}
Tween& Tween::onUpdate(Callback fn) {
    node().onUpdate.push_back(std::move(fn));
    return *this;
}
Tween& Tween::onComplete(Callback fn) {
    node().onComplete.push_back(std::move(fn));
    return *this;
}

Tween& Tween::play() {
    node().play(&TweenClock::current());
    return *this;
}

Tween& Tween::play(TweenClock& clock) {
    node().play(&clock);
    return *this;
}

Tween& Tween::playManual() {
    node().play(nullptr);
    return *this;
}

void Tween::pause() {
    if (node_) node_->pause();
}
void Tween::resume() {
    if (node_) node_->resume();
}
void Tween::stop() {
    if (node_) node_->stop();
}
void Tween::finish() {
    if (node_) node_->finish();
}
void Tween::restart() {
    if (node_) node_->restart();
}

void Tween::step() {
    // Whatever isn't counted in frames is stepped in seconds, so a tween of 2 seconds takes about
    // 120 steps.
    if (node_) node_->tick(node_->unit == TweenUnit::Frames ? 1.0 : STEP_SECONDS);
}

void Tween::advance(double amount) {
    if (node_) node_->tick(amount);
}

bool Tween::isPlaying() const { return node_ && node_->state == TweenState::Playing; }
bool Tween::isPaused() const { return node_ && node_->state == TweenState::Paused; }
bool Tween::isActive() const { return isPlaying() || isPaused(); }
bool Tween::isComplete() const { return node_ && node_->state == TweenState::Completed; }
bool Tween::isStopped() const { return node_ && node_->state == TweenState::Stopped; }

Tween::Unit Tween::unit() const {
    // Maps the internal unit to the public one; Instant leaves the switch for the return below, so
    // each path returns a value.
    switch (node().unit) {
        case TweenUnit::Seconds:
            return Unit::Seconds;
        case TweenUnit::Frames:
            return Unit::Frames;
        case TweenUnit::Instant:
            break;
    }
    return Unit::Instant;
}

double Tween::duration() const { return node().totalDuration(); }

Promise<void> Tween::completion() const { return node().completion(); }

}  // namespace platform
