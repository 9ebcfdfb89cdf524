#include "ScreenRun.h"

#include "core/UncaughtErrorReporter.h"
#include "platform/files/Settings.h"
#include "utils/MathEx.h"

namespace benchsupport {

ScreenRun::ScreenRun(int width, int height) : gpu(platform::GpuContext::createHeadless(width, height)) {
    // The start-up and the loading are not measured: only what goes wrong is logged there.
    platform::Log::setLevel(platform::Log::Level::Warning);
    platform::Settings::set("STORAGE_DIR", storage.path().string());
    rabbit::UncaughtErrorReporter::setReportFunction({});
    graphics = std::make_unique<TimedGraphics>(*gpu);
    // Added before the program's render step, in the same phase: it runs just before it.
    loop.addFrameListener(platform::FramePhase::Draw, [this] { graphics->renderStepStarts(); });
    rabbit = std::make_unique<rabbit::Rabbit>(*graphics);
    loop.drain();
    rabbit::MathEx::setRandomSource([this] { return uniform(generator); });
}

ScreenRun::~ScreenRun() {
    rabbit.reset();
    // The run ends while the loop exists; its report function and random source go with it.
    run.end();
    graphics.reset();
    gpu.reset();
    platform::Settings::reset();
    platform::Log::setLevel(logLevel);
}

}  // namespace benchsupport
