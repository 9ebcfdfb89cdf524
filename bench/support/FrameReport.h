// FrameReport: measures the frames of a screen benchmark and reports them. Each iteration is
// one frame of the program's loop; the frame of the most draw calls is written as a picture.
//
// Per frame (averages over the measured frames):
// - Time (manual time): update + submission on the wall clock, the part of the frame that is ours.
// - update_ms: main-thread CPU time of everything in the frame that is not drawing (timers due,
//   the scene's frame hook, the trees' enter-frame notices); update_wall_ms the same on the wall
//   clock.
// - submit_ms: main-thread CPU time from the render step's start to the return of the
//   foreground tree's last GL call (walking the trees and the 3D scene, batching, uploads, the
//   calls); submit_3d_ms the 3D scene's part; submit_wall_ms on the wall clock.
// - driver_ms: wall time of a glFinish right after that: the software driver's deferred work.
// - process_cpu_ms: CPU time of the whole process in the frame, every thread of the driver
//   included (what the frame really costs the machine, the picture aside).
// - draw_calls (draw_calls_bg, draw_calls_3d, draw_calls_fg), quads: of the frame with the most
//   draw calls; worst_frame its index.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "ScreenRun.h"

namespace benchsupport {

// Runs the benchmark's iterations as frames of `screen`; `beforeFrame` (when given) runs before
// each with the frame's index (input for the frame).
void reportFrames(benchmark::State& state, ScreenRun& screen, const std::string& picture,
                  const std::function<void(int)>& beforeFrame = {});

}  // namespace benchsupport
