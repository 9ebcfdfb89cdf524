/*
 * Runs each benchmark iteration as one frame of the loop and splits its cost into update,
 * submission and driver time. The split comes from the graphics object's frame record, read right
 * after the loop has advanced. Times are summed and averaged at the end, while draw calls and
 * quads come from one worst frame.
 */
#include "FrameReport.h"

#include <algorithm>

namespace benchsupport {

void reportFrames(benchmark::State& state, ScreenRun& screen, const std::string& picture,
                  const std::function<void(int)>& beforeFrame) {
    TimedGraphics& graphics = *screen.graphics;
    // The frame of the most draw calls so far is the one pictured.
    int most = -1;
    graphics.afterFinish = [&](const TimedGraphics::Frame& f) {
        // On a tie the earlier picture stays.
        if (f.drawCalls() <= most) return;
        most = f.drawCalls();
        screen.gpu->screenshot(picture);
    };
    Span update, submit, scene3d, process;
    double driver = 0;
    TimedGraphics::Frame worst;
    int worstIndex = -1, index = 0;
    for (auto _ : state) {
        if (beforeFrame) beforeFrame(index);
        FrameClock watch;
        screen.loop.advanceFrames(1);
        const Span whole = watch.elapsed();
        const TimedGraphics::Frame& f = graphics.frame;
        // Of 10 ms with 3 in submit, 4 in finish and 1 aside, 2 are left as update.
        update += whole - f.submit - f.finish - f.aside;
        submit += f.submit;
        scene3d += f.scene3d;
        process.process += whole.process - f.aside.process;
        driver += f.finish.wall;
        // The same frame reports 5 ms, passed on in seconds.
        state.SetIterationTime((whole.wall - f.finish.wall - f.aside.wall) / 1000.0);
        if (worstIndex < 0 || f.drawCalls() > worst.drawCalls()) {
            worst = f;
            worstIndex = index;
        }
        ++index;
    }
    // The callback holds references to this call's locals, so it must not outlive them.
    graphics.afterFinish = nullptr;
    // Without any frame the divisor is 1, not 0.
    const double n = std::max(1, index);
    state.counters["update_ms"] = update.cpu / n;
    state.counters["update_wall_ms"] = update.wall / n;
    state.counters["submit_ms"] = submit.cpu / n;
    state.counters["submit_wall_ms"] = submit.wall / n;
    state.counters["submit_3d_ms"] = scene3d.cpu / n;
    state.counters["driver_ms"] = driver / n;
    state.counters["process_cpu_ms"] = process.process / n;
    state.counters["draw_calls"] = worst.drawCalls();
    state.counters["draw_calls_bg"] = worst.drawCallsBackground;
    state.counters["draw_calls_3d"] = worst.drawCalls3D;
    state.counters["draw_calls_fg"] = worst.drawCallsForeground;
    state.counters["quads"] = worst.quads;
    state.counters["worst_frame"] = worstIndex;
}

}  // namespace benchsupport
