/*
 * Ties a stage to the event loop and, if there is one, a GPU context: touches and frame ticks come
 * in, events and drawing go out. A frame first advances time, so that listeners can move objects,
 * and then draws the stage through the context's painter. Drawing and signing share one walk and
 * differ in the mode the painter is in. Where a touch begins decides its target, and its moves and
 * its end go to that same object. Touches and frames have an effect only between start() and
 * stop(), but advanceTime() itself does not check this.
 */
#include "platform/display/DisplayTree.h"

#include <cmath>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/gpu/GpuContext.h"

namespace platform {

namespace {

// Two taps this close in time and space count as a double tap.
constexpr double MULTI_TAP_TIME = 0.3;
// The time is in seconds and the distance in viewport pixels; a tap exactly on a limit still
// counts.
constexpr double MULTI_TAP_DISTANCE = 25;
// The frame step assumed before a tree has seen a frame.
constexpr double FIRST_FRAME_SECONDS = 1.0 / 60.0;

}  // namespace

DisplayTree::DisplayTree(GpuContext* context, std::shared_ptr<DisplayObject> root, const Rectangle& viewport,
                         bool shareContext)
    : context_(context), root_(std::move(root)), viewport_(viewport), shareContext_(shareContext) {
    stage_ = std::make_shared<Stage>(viewport.width, viewport.height);
    if (root_) stage_->addChild(root_);
    loop_ = EventLoop::currentOrNull();
    if (loop_) {
        loop_->addEventListener(RuntimeEvents::TOUCH, lifetime_.token(), [this](Event& e) {
            if (auto* t = e.dataAs<RuntimeEvents::TouchData>()) handleTouch(*t);
        });
        // Posted rather than sent at once, since nobody can have added a listener while the tree
        // is still being constructed. The token drops the notice if the tree is gone by then.
        loop_->post([this] { dispatchEventWith(DisplayEvents::ROOT_CREATED); }, lifetime_.token());
    }
    // The context is held by a plain pointer, so this token is how draws() learns that it has
    // ended without touching it.
    if (context_) contextLifetime_ = context_->lifetime();
    if (context_)
        context_->addEventListener(GpuContext::CONTEXT_CREATED, lifetime_.token(), [this](Event&) {
            dispatchEventWith(DisplayEvents::CONTEXT_CREATED);
        });
}

DisplayTree::~DisplayTree() {
    // Takes its listeners and its frame listener off the loop and the context.
    lifetime_.end();
}

void DisplayTree::setViewport(const Rectangle& viewport) {
    viewport_ = viewport;
    stage_->setStageSize(viewport.width, viewport.height);
}

void DisplayTree::start() {
    if (started_) return;
    started_ = true;
    // Forgets the last frame, so the time spent stopped does not reach listeners as one big step.
    // The first frame after a start counts as 1/60 s.
    lastFrameTime_ = -1;
    if (!shareContext_ && loop_)
        frameListener_ = loop_->addFrameListener(FramePhase::Draw, lifetime_.token(), [this] { nextFrame(); });
}

void DisplayTree::stop() {
    if (!started_) return;
    started_ = false;
    if (frameListener_ && loop_) loop_->removeFrameListener(frameListener_);
    frameListener_ = 0;
}

void DisplayTree::nextFrame() {
    if (!started_) return;
    advanceFrameTime();
    render();
}

void DisplayTree::advanceFrameTime() {
    if (!started_) return;
    double now = loop_ ? loop_->now() / 1000.0 : 0;
    // A clock that stands still or runs back gives a step of 0, never a negative one. From 1.984
    // to 2.000 the step is 0.016 s.
    double passed = lastFrameTime_ < 0 ? FIRST_FRAME_SECONDS : std::max(0.0, now - lastFrameTime_);
    lastFrameTime_ = now;
    advanceTime(passed);
}

void DisplayTree::advanceTime(double seconds) {
    std::vector<std::shared_ptr<DisplayObject>> listeners;
    // Collected first: listeners may add or remove objects while the notices go out.
    std::vector<DisplayObject*> pending{stage_.get()};
    while (!pending.empty()) {
        DisplayObject* o = pending.back();
        pending.pop_back();
        if (o->hasEventListener(DisplayEvents::ENTER_FRAME))
            if (auto s = o->weak_from_this().lock()) listeners.push_back(std::move(s));
        // Children are pushed in reverse because the stack hands back the last one first. A stage
        // holding A (with A1 inside) and B is visited as stage, A, A1, B.
        if (auto* c = dynamic_cast<DisplayObjectContainer*>(o))
            for (auto it = c->children().rbegin(); it != c->children().rend(); ++it) pending.push_back(it->get());
    }
    for (auto& o : listeners) {
        EnterFrameEvent e(seconds);
        o->dispatchEvent(e);
    }
}

void DisplayTree::render() { render(nullptr, nullptr); }

bool DisplayTree::draws() const {
    // The token is checked before available(), which must not be called on a context that has
    // ended.
    return started_ && context_ && !contextLifetime_.isCancelled() && context_->available();
}

void DisplayTree::walk(Painter& painter, const DisplayObject* from, const DisplayObject* until) {
    int x = static_cast<int>(std::lround(viewport_.x)), y = static_cast<int>(std::lround(viewport_.y));
    int w = static_cast<int>(std::lround(viewport_.width)), h = static_cast<int>(std::lround(viewport_.height));
    painter.beginFrame(x, y, w, h);
    painter.setDrawRange(from, until);
    stage_->render(painter);
    // The painter is looked up by context, so a range left set here could cut short the next
    // drawing made with it.
    painter.setDrawRange(nullptr, nullptr);
    painter.endFrame();
}

void DisplayTree::render(const DisplayObject* from, const DisplayObject* until) {
    if (!draws()) return;
    Painter& painter = Painter::forContext(*context_);
    if (!shareContext_) {
        context_->makeCurrent();
        unsigned c = stage_->color();
        context_->clear(float(Color::red(c)), float(Color::green(c)), float(Color::blue(c)), 1.0f);
    }
    // Reset just before the walk, so that the figures cover this pass and not what was drawn with
    // the same painter earlier.
    painter.resetFrameStats();
    walk(painter, from, until);
    stats_ = painter.frameStats();
    if (!shareContext_) context_->present();
}

std::optional<std::uint64_t> DisplayTree::signature(const DisplayObject* from, const DisplayObject* until) {
    if (!draws()) return std::nullopt;
    Painter& painter = Painter::forContext(*context_);
    if (painter.active()) return std::nullopt;
    painter.beginSigning();
    try {
        walk(painter, from, until);
    } catch (...) {
        // The walk did not reach its own ending, so range, frame and signing are closed here
        // before the error goes on. Otherwise the painter would stay in signing mode.
        painter.setDrawRange(nullptr, nullptr);
        painter.endFrame();
        painter.endSigning();
        throw;
    }
    return painter.endSigning();
}

std::shared_ptr<DisplayObject> DisplayTree::hitTarget(double x, double y) {
    DisplayObject* hit = stage_->hitTest(Point(x, y), true);
    if (!hit) return nullptr;
    // Callers get a shared pointer, so the target stays alive whatever its listeners remove.
    return hit->weak_from_this().lock();
}

void DisplayTree::dispatchTouches(const std::shared_ptr<DisplayObject>& target, const Touch& changed) {
    if (!target) return;
    std::vector<Touch> list;
    for (auto& [id, t] : touches_) {
        Touch copy = t;
        // Only the changed touch shows a fresh phase: with fingers 1 and 2 down and 2 moving, the
        // event lists 1 as Stationary and 2 as Moved. The stored touches keep their phases, as
        // this works on a copy.
        if (id != changed.id && copy.phase != TouchPhase::Hover) copy.phase = TouchPhase::Stationary;
        list.push_back(copy);
    }
    bool present = touches_.count(changed.id) > 0;
    if (!present) list.push_back(changed);
    TouchEvent e(std::move(list));
    target->dispatchEvent(e);
}

void DisplayTree::handleTouch(const RuntimeEvents::TouchData& data) {
    if (!started_) return;
    double gx = data.x - viewport_.x, gy = data.y - viewport_.y;
    double now = loop_ ? loop_->now() / 1000.0 : 0;
    using P = RuntimeEvents::TouchPhase;
    auto it = touches_.find(data.id);
    if (data.phase == P::Hover) {
        // A hover notice does not overwrite a touch that is pressed under the same id.
        if (it != touches_.end() && it->second.phase != TouchPhase::Hover) return;
        auto target = hitTarget(gx, gy);
        Touch t;
        t.id = data.id;
        t.phase = TouchPhase::Hover;
        t.previousGlobalX = it != touches_.end() ? it->second.globalX : gx;
        t.previousGlobalY = it != touches_.end() ? it->second.globalY : gy;
        t.globalX = gx;
        t.globalY = gy;
        t.timestamp = now;
        t.target = target;
        touches_[data.id] = t;
        auto previous = hoverTarget_;
        hoverTarget_ = target;
        // The object just left is told as well; the touch it receives already names the new
        // target, or none.
        if (previous && previous != target) dispatchTouches(previous, t);
        dispatchTouches(target, t);
        return;
    }
    if (data.phase == P::Began) {
        Touch t;
        t.id = data.id;
        t.phase = TouchPhase::Began;
        t.globalX = t.previousGlobalX = gx;
        t.globalY = t.previousGlobalY = gy;
        t.timestamp = now;
        // Measured from one beginning to the next, and each one becomes the new reference, so the
        // count can pass 2: taps at 1.0, 1.2 and 1.4 s on one spot count 1, 2, 3, and one at 1.8 s
        // starts again at 1.
        bool multi = lastTapTime_ >= 0 && now - lastTapTime_ <= MULTI_TAP_TIME &&
                     std::hypot(gx - lastTap_.x, gy - lastTap_.y) <= MULTI_TAP_DISTANCE;
        t.tapCount = multi ? lastTapCount_ + 1 : 1;
        lastTapCount_ = t.tapCount;
        lastTapTime_ = now;
        lastTap_ = Point(gx, gy);
        t.target = hitTarget(gx, gy);
        touches_[data.id] = t;
        dispatchTouches(t.target, t);
        return;
    }
    // A move or an end without a beginning seen by this tree has no target and is dropped.
    if (it == touches_.end() || it->second.phase == TouchPhase::Hover) return;
    Touch& t = it->second;
    t.previousGlobalX = t.globalX;
    t.previousGlobalY = t.globalY;
    t.globalX = gx;
    t.globalY = gy;
    t.timestamp = now;
    // Hover and Began have returned above, so whatever is not Moved ends the touch.
    t.phase = data.phase == P::Moved ? TouchPhase::Moved : TouchPhase::Ended;
    // A listener may feed in further touches and erase this entry, which would leave t dangling,
    // so only the copies are used from here on.
    Touch copy = t;
    auto target = t.target;
    dispatchTouches(target, copy);
    // Erased after the dispatch, so that the event still lists the touch as Ended.
    if (copy.phase == TouchPhase::Ended) touches_.erase(data.id);
}

}  // namespace platform
