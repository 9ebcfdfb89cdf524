// FramePhase: the one order of a frame. Every frame listener names its phase; the loop runs the
// phases in the order below (listeners of one phase in the order they were added), then sends
// the "enterFrame" notice. Nothing else orders a frame.
//
// Before the frame, in the same turn, the loop has already run later-turn callbacks, polled its
// sources (window input, HTTP completions) and fired its due timers, so a frame sees every timer
// that fell due before it.
#pragma once

namespace platform {

enum class FramePhase {
    // Input fed by the frame (the input script): it reaches the scenes in the same frame.
    Input,
    // The interface's tween clock: scenes and windows see this frame's tweened values.
    Tweens,
    // Scene frame hooks: the scene's update, which runs the play's fixed steps (and the 3D
    // scene's step with each of them), and the shop's list while it is open.
    Scene,
    // The shared 3D scene's step when no play steps it (the loading curtain's running rabbit).
    Scene3D,
    // Drawing: the render step (both 2D trees and the 3D scene into the one back buffer) and
    // display trees that present on their own.
    Draw,
};

}  // namespace platform
