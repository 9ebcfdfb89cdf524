// ScreenRun: the whole program on the manual clock for a screen benchmark: a fresh run, the
// headless GPU context, the timed graphics, the application object and a seeded random source.
// A benchmark's own screen derives from it and drops what it set up (its scene, its groups) in
// its destructor; the program goes after that, in the order a run ends.
#pragma once

#include <memory>
#include <random>

#include "Rabbit.h"
#include "TimedGraphics.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "support/FreshRun.h"
#include "support/TestSupport.h"

namespace benchsupport {

class ScreenRun {
public:
    // The program up to its first scene on a back buffer of width × height; throws when no GPU
    // context can be made. Until quiet() only what goes wrong is logged.
    ScreenRun(int width, int height);
    virtual ~ScreenRun();
    ScreenRun(const ScreenRun&) = delete;
    ScreenRun& operator=(const ScreenRun&) = delete;

    // The set-up is over: the log speaks at the level it had before.
    void quiet() { platform::Log::setLevel(logLevel); }

    const platform::Log::Level logLevel = platform::Log::level();
    testsupport::FreshRun run;
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TempDir storage;
    std::mt19937 generator{1};
    std::uniform_real_distribution<double> uniform{0, 1};
    std::unique_ptr<platform::GpuContext> gpu;
    std::unique_ptr<TimedGraphics> graphics;
    std::unique_ptr<rabbit::Rabbit> rabbit;
};

}  // namespace benchsupport
