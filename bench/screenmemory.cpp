// What each screen holds in memory, against the aim of a stage under 150 MB of the process: first
// the baseline (the headless context and one frame of the platform's 2D tree, nothing of the
// game: the driver's and the libraries' share), then the program's own start-up on the headless
// context with the title's area select over the sample system and title groups, the stage screen
// of the sample stage A1_S02 standing, the same play paused under its window, and what stays
// once the stage screen has gone. Reported, not checked: each benchmark is one look at a screen
// set up on the manual clock, taken once the loop has gone quiet for the allocator's trim after
// the screen's loads (MemoryTrim). The benchmarks share one process in that order, so each
// figure includes what the earlier ones left behind; run one alone
// (--benchmark_filter=StageMemory/standing) for its own figures.
//
// Counters (megabytes):
// - rss_mb, peak_rss_mb: the process's resident memory now and at its highest so far (the
//   software driver's and, in a sanitized build, the sanitizer's included).
// - file_mb: the part of rss_mb that is mapped files as read: the code of the program, of the
//   libraries and of the driver (LLVM alone is most of it), and the fonts' pages read so far.
// - anon_mb: the rest: the heap, with the software driver's textures, render targets and
//   compiled shaders in it, the program's own memory, and the libraries' pages written when
//   they were loaded (LLVM's relocations are some 8 MB).
// - heap_used_mb: what the C library's allocator has handed out (the driver's included).
// - heap_free_mb: free space inside the allocator's heap; what a trim gave back is counted here
//   but is no longer resident.
// - texture_mb: the GPU textures alive (pictures, sheets, render targets, the still picture of
//   a paused play), as their pixels would take on the GPU (with their mipmaps); the software
//   driver holds exactly that in anon_mb, once.
// - sound_mb: the sounds alive (effects decoded whole, music as its compressed bytes).
// In a sanitized Debug build the process's own figures are well above a release build's.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "StageScreen.h"
#include "TitleScreen.h"
#include "platform/audio/SoundClip.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/Texture.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuTexture.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/MemoryTrim.h"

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
    state.counters["file_mb"] = statusMb("RssFile") + statusMb("RssShmem");
    state.counters["anon_mb"] = statusMb("RssAnon");
    state.counters["texture_mb"] = static_cast<double>(platform::GpuTexture::bytesInUse()) / MB;
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heap_used_mb"] = static_cast<double>(heap.uordblks + heap.hblkhd) / MB;
    state.counters["heap_free_mb"] = static_cast<double>(heap.fordblks) / MB;
    state.counters["sound_mb"] = static_cast<double>(platform::SoundClip::bytesInUse()) / MB;
}

// The screen's loads are over: the allocator's trim after them runs before anything is measured,
// as it does on a screen the player looks at.
void settle(platform::EventLoop& loop) { loop.advance(platform::MemoryTrim::SETTLE_MS); }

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

// The platform alone: the headless context of the screens' size and one frame of a 2D tree (a
// coloured quad and a small picture, so the driver has compiled its shaders), nothing of the
// game. What this holds is the driver's and the libraries' share of every figure below.
void BM_BaselineMemory(benchmark::State& state) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    std::unique_ptr<platform::GpuContext> gpu;
    try {
        gpu = platform::GpuContext::createHeadless(benchsupport::StageScreen::WIDTH, benchsupport::StageScreen::HEIGHT);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    auto root = std::make_shared<platform::Sprite>();
    root->addChild(std::make_shared<platform::Quad>(100, 100, 0x3366CC));
    auto picture = root->addChild(std::make_shared<platform::Image>(platform::Texture::fromColor(64, 64, 0xFFCC8844)));
    picture->setPosition(120, 120);
    platform::DisplayTree tree(gpu.get(), root, platform::Rectangle(0, 0, gpu->backBufferWidth(), gpu->backBufferHeight()));
    for (auto _ : state) {
        gpu->clear(0, 0, 0);
        tree.render();
        gpu->present();
    }
    report(state);
}

void BM_TitleMemory(benchmark::State& state) {
    auto screen = make<benchsupport::TitleScreen>(state);
    if (!screen) return;
    if (auto problem = screen->open()) {
        state.SkipWithError(problem->c_str());
        return;
    }
    settle(screen->loop);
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
    settle(screen->loop);
    for (auto _ : state) screen->loop.advanceFrames(1);
    report(state);
}

// The baseline first: a later benchmark's figures include what the earlier ones left behind.
BENCHMARK(BM_BaselineMemory)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleMemory)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StageMemory, standing, StageMoment::Standing)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StageMemory, paused, StageMoment::Paused)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StageMemory, left, StageMoment::Left)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
