// TimedGraphics: the real graphics of a run, drawing exactly as they do (a still picture under a
// paused play included), with the drawing timed apart from the trees' enter-frame notices and a
// glFinish after the foreground tree's last call, so that the software driver's own work is
// split off. The render step's start is marked
// by renderStepStarts(), called by a frame listener that runs just before the render step.
#pragma once

#include <functional>

#include "FrameClock.h"
#include "core/RuntimeGraphics.h"

namespace benchsupport {

class TimedGraphics : public rabbit::RuntimeGraphics {
public:
    using RuntimeGraphics::RuntimeGraphics;

    struct Frame {
        // From the render step's start to the foreground tree's last call, without the notices.
        Span submit;
        // The glFinish, and what the benchmark does after it (the picture).
        Span finish, aside;
        // The 3D scene's part of the submission (skinning, uploads, its draw calls).
        Span scene3d;
        int drawCallsBackground = 0, drawCalls3D = 0, drawCallsForeground = 0, quads = 0;
        int drawCalls() const { return drawCallsBackground + drawCalls3D + drawCallsForeground; }
    };
    Frame frame;
    // Runs after the glFinish of each frame, outside every measure.
    std::function<void(const Frame&)> afterFinish;

    void renderStepStarts();
    void drawScene3D() override;
    void drawForegroundTree() override;

protected:
    void advanceTree(platform::DisplayTree& tree) override;

private:
    FrameClock render_;
    Span notices_;
};

}  // namespace benchsupport
