// DisplayTree: one 2D display tree on the shared GPU context: a stage of the viewport's size
// with the root object on it, touch input from the runtime's touch notices, enter-frame notices
// and drawing.
//
// A tree that shares the context (the usual case) neither clears nor presents: the render step
// calls nextFrame() at its place in the frame. One that does not share it drives itself on the
// loop's frames (clear to the stage colour, draw, present) while started. A stopped tree takes
// no time, no input and draws nothing.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/display/DisplayEvents.h"
#include "platform/display/Geometry.h"
#include "platform/display/Painter.h"
#include "platform/display/Stage.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/RuntimeEvents.h"

namespace platform {

class GpuContext;

class DisplayTree : public EventDispatcher {
public:
    // The viewport is in back-buffer pixels; the stage takes its size. context may be null (a
    // tree without a GPU: input, frames and hit tests work, nothing is drawn). Touches come from
    // the current loop's notices.
    DisplayTree(GpuContext* context, std::shared_ptr<DisplayObject> root, const Rectangle& viewport,
                bool shareContext = true);
    ~DisplayTree() override;
    DisplayTree(const DisplayTree&) = delete;
    DisplayTree& operator=(const DisplayTree&) = delete;

    const std::shared_ptr<Stage>& stage() const { return stage_; }
    const std::shared_ptr<DisplayObject>& root() const { return root_; }
    GpuContext* context() const { return context_; }
    bool shareContext() const { return shareContext_; }
    const Rectangle& viewport() const { return viewport_; }
    // Moves the viewport; the stage takes its size.
    void setViewport(const Rectangle& viewport);

    void start();
    void stop();
    bool isStarted() const { return started_; }

    // One frame: time since the previous frame (the loop's clock), then drawing.
    void nextFrame();
    // The time part of nextFrame alone: the enter-frame notices for the time since the previous
    // frame, nothing drawn.
    void advanceFrameTime();
    // Enter-frame notices to every object of the stage that listens.
    void advanceTime(double seconds);
    // Draws the stage into the viewport (clearing and presenting only without a shared context).
    void render();
    // Draws part of the stage (see Painter::setDrawRange): from `from` on, until `until`.
    void render(const DisplayObject* from, const DisplayObject* until);
    // The same part of the tree walked without drawing: a number that is the same for two walks
    // exactly when they would draw the same pixels (Painter's signing), or none when the part
    // holds what a walk cannot sum up (a filter, a mask, an object drawing by itself), when the
    // tree does not draw (stopped, no context), or in the middle of another drawing.
    std::optional<std::uint64_t> signature(const DisplayObject* from, const DisplayObject* until);
    // What the last render cost.
    const FrameStats& frameStats() const { return stats_; }

    // Feeds one touch in screen pixels (the runtime's notices arrive here).
    void handleTouch(const RuntimeEvents::TouchData& touch);
    // Touches in progress.
    std::size_t activeTouches() const { return touches_.size(); }

private:
    // Whether the tree draws now (started, on a live context).
    bool draws() const;
    // One pass of the painter over the tree's part, drawing or signing as the painter does.
    void walk(Painter& painter, const DisplayObject* from, const DisplayObject* until);
    void dispatchTouches(const std::shared_ptr<DisplayObject>& target, const Touch& changed);
    std::shared_ptr<DisplayObject> hitTarget(double x, double y);

    GpuContext* context_;
    CancelToken contextLifetime_;
    std::shared_ptr<Stage> stage_;
    std::shared_ptr<DisplayObject> root_;
    Rectangle viewport_;
    bool shareContext_;
    bool started_ = false;
    EventLoop* loop_ = nullptr;
    EventLoop::FrameListenerId frameListener_ = 0;
    double lastFrameTime_ = -1;
    FrameStats stats_;
    std::map<int, Touch> touches_;
    std::shared_ptr<DisplayObject> hoverTarget_;
    double lastTapTime_ = -1;
    Point lastTap_;
    int lastTapCount_ = 0;
    Lifetime lifetime_;
};

}  // namespace platform
