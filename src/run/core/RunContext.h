// RunContext: one run of the game executable, set up and ended in its one order: the application
// context with the run states of every layer, then the platform services the run installs (the
// GPU context on the loop, the sound device, the HTTP client, the browser, the text entry, the
// link channel). It ends them in the reverse order, while the event loop still exists: the live
// scene first, the GPU context off the loop, the sound device, the link channel, the run states
// (newest first: the scenes and the layer tree, the asset groups, the payment and game services,
// Terminal, the HTTP clients last), then the services the context relied on.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gpu/GpuContext.h"

namespace platform {
class AppLinkChannel;
class EventLoop;
}  // namespace platform

namespace rabbit {

class ApplicationContext;

class RunContext {
public:
    struct Options {
        platform::GpuContext::Options gpu;
        // Where later starts hand their links over (none: no channel), and the links' scheme.
        std::filesystem::path linkSocket;
        std::string linkScheme;
    };

    // Sets the run up on `loop`; throws when no GPU context can be made (nothing stays set up).
    RunContext(platform::EventLoop& loop, const Options& options);
    // Ends the run if end() has not.
    ~RunContext();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // Ends the run in the reverse order of its set-up; a second call does nothing.
    void end();

    ApplicationContext& context() { return *context_; }
    platform::GpuContext& gpu() { return *gpu_; }

    // The run states of every layer, set up in the run's order in `run` (a test's fresh run is set
    // up the same way, without the platform services).
    static void setUpStates(ApplicationContext& run);

private:
    std::unique_ptr<ApplicationContext> context_;
    std::unique_ptr<platform::GpuContext> gpu_;
    std::unique_ptr<platform::AppLinkChannel> links_;
    bool servicesInstalled_ = false;
    bool windowed_ = false;
};

}  // namespace rabbit
