/*
 * Puts clocks around the drawing calls of the runtime graphics. renderStepStarts() clears the
 * frame, the tree and 3D overrides add their spans, and drawForegroundTree() closes the frame, so
 * the start must be marked before the others run.
 */
#include "TimedGraphics.h"

#include <epoxy/gl.h>

#include "platform/display/DisplayTree.h"

namespace benchsupport {

void TimedGraphics::renderStepStarts() {
    frame = {};
    render_ = FrameClock();
    notices_ = {};
}

void TimedGraphics::advanceTree(platform::DisplayTree& tree) {
    FrameClock notices;
    RuntimeGraphics::advanceTree(tree);
    notices_ += notices.elapsed();
}

void TimedGraphics::drawScene3D() {
    FrameClock watch;
    RuntimeGraphics::drawScene3D();
    frame.scene3d = watch.elapsed();
}

void TimedGraphics::drawForegroundTree() {
    // The picture of the frame is taken after the glFinish, outside the measures.
    auto present = std::move(beforePresent);
    // A moved-from std::function may still hold a target, so it is emptied by hand before the base
    // class draws.
    beforePresent = nullptr;
    RuntimeGraphics::drawForegroundTree();
    beforePresent = std::move(present);
    frame.drawCallsBackground = drawCounts().background;
    frame.drawCalls3D = drawCounts().scene3d;
    frame.drawCallsForeground = drawCounts().foreground;
    frame.quads = drawCounts().quads;
    // With 9 ms since the start and 2 ms of notices, submit is 7 ms.
    frame.submit = render_.elapsed() - notices_;
    FrameClock finish;
    glFinish();
    frame.finish = finish.elapsed();
    FrameClock aside;
    if (afterFinish) afterFinish(frame);
    frame.aside = aside.elapsed();
    if (beforePresent) beforePresent();
}

}  // namespace benchsupport
