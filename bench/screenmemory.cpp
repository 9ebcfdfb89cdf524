// What each screen holds in memory, against the aim of a stage under 150 MB of the process: the
// program's own start-up on the headless context, then the title's area select over the sample
// system and title groups, the stage screen of the sample stage A1_S02 standing, the same play
// paused under its window, and what stays once the stage screen has gone. Reported, not
// checked: each benchmark is one look at a screen set up on the manual clock.
//
// Counters (megabytes):
// - rss_mb, peak_rss_mb: the process's resident memory now and at its highest so far (the
//   software driver's and, in a sanitized build, the sanitizer's included).
// - texture_mb: the GPU textures alive (pictures, sheets, render targets, the still picture of
//   a paused play), as their pixels would take on the GPU.
// - sound_mb: the sounds alive (effects decoded whole, music as its compressed bytes).
// In a sanitized Debug build the process's own figures are well above a release build's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "StageScreen.h"
#include "TitleScreen.h"
#include "platform/audio/SoundClip.h"
#include "platform/gpu/GpuTexture.h"

namespace {

constexpr double MB = 1024.0 * 1024.0;

// A "Vm...:  123 kB" line of /proc/self/status, in megabytes.
double statusMb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    return 0;
}

void report(benchmark::State& state) {
    state.counters["rss_mb"] = statusMb("VmRSS");
    state.counters["peak_rss_mb"] = statusMb("VmHWM");
    state.counters["texture_mb"] = static_cast<double>(platform::GpuTexture::bytesInUse()) / MB;
    state.counters["sound_mb"] = static_cast<double>(platform::SoundClip::bytesInUse()) / MB;
}

// Sets a screen up, or says why it could not be.
template <class Screen> std::unique_ptr<Screen> make(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    try {
        return std::make_unique<Screen>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void BM_TitleMemory(benchmark::State& state) {
    auto screen = make<benchsupport::TitleScreen>(state);
    if (!screen) return;
    if (auto problem = screen->open()) {
        state.SkipWithError(problem->c_str());
        return;
    }
    for (auto _ : state) screen->loop.advanceFrames(1);
    report(state);
}

enum class StageMoment { Standing, Paused, Left };

void BM_StageMemory(benchmark::State& state, StageMoment moment) {
    auto screen = make<benchsupport::StageScreen>(state);
    if (!screen) return;
    if (auto problem = screen->play()) {
        state.SkipWithError(problem->c_str());
        return;
    }
    if (moment == StageMoment::Paused) {
        if (auto problem = screen->pause()) {
            state.SkipWithError(problem->c_str());
            return;
        }
    }
    if (moment == StageMoment::Left) screen->leave();
    for (auto _ : state) screen->loop.advanceFrames(1);
    report(state);
}

BENCHMARK(BM_TitleMemory)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StageMemory, standing, StageMoment::Standing)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StageMemory, paused, StageMoment::Paused)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StageMemory, left, StageMoment::Left)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
