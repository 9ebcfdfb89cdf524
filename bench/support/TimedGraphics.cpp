#include "TimedGraphics.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "platform/display/DisplayTree.h"
#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Scene3D.h"

namespace benchsupport {

void TimedGraphics::renderStepStarts() {
    frame = {};
    render_ = FrameClock();
    notices_ = {};
}

void TimedGraphics::drawBackgroundTree() {
    timeTree(backgroundTree(), backgroundLast_);
    frame.drawCallsBackground = backgroundTree() ? backgroundTree()->frameStats().drawCalls : 0;
    frame.quads = backgroundTree() ? backgroundTree()->frameStats().quads : 0;
}

void TimedGraphics::drawScene3D() {
    FrameClock watch;
    RuntimeGraphics::drawScene3D();
    frame.scene3d = watch.elapsed();
    frame.drawCalls3D = scene3d() ? static_cast<int>(scene3d()->drawCalls()) : 0;
}

void TimedGraphics::drawForegroundTree() {
    timeTree(foregroundTree(), foregroundLast_);
    frame.drawCallsForeground = foregroundTree() ? foregroundTree()->frameStats().drawCalls : 0;
    frame.quads += foregroundTree() ? foregroundTree()->frameStats().quads : 0;
    frame.submit = render_.elapsed() - notices_;
    FrameClock finish;
    glFinish();
    frame.finish = finish.elapsed();
    FrameClock aside;
    if (afterFinish) afterFinish(frame);
    frame.aside = aside.elapsed();
    if (beforePresent) beforePresent();
}

void TimedGraphics::timeTree(platform::DisplayTree* tree, double& last) {
    if (!tree || !tree->isStarted()) return;
    const double now = platform::EventLoop::current().now() / 1000.0;
    const double passed = last < 0 ? 1.0 / 60.0 : std::max(0.0, now - last);
    last = now;
    FrameClock notices;
    tree->advanceTime(passed);
    notices_ += notices.elapsed();
    tree->render();
}

}  // namespace benchsupport
