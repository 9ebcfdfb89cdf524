/*
 * Keeps the process-wide audio device in one function-local slot, which instance fills on demand
 * and install swaps, while open builds a device without touching that slot.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/runtime/Log.h"

namespace platform {

namespace {
std::unique_ptr<AudioDevice>& slot() {
    static std::unique_ptr<AudioDevice> device;
    return device;
}
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(EventLoop& loop) {
    std::string why;
    if (auto sdl = SdlAudioDevice::open(loop, &why)) return sdl;
    Log::warning("[AudioDevice] no audio output (" + why + "); carrying on without sound");
    return std::make_unique<NullAudioDevice>(NullAudioDevice::Mode::Clocked, &loop);
}

AudioDevice& AudioDevice::instance() {
    auto& device = slot();
    if (!device) device = std::make_unique<NullAudioDevice>();
    return *device;
}

std::unique_ptr<AudioDevice> AudioDevice::install(std::unique_ptr<AudioDevice> device) {
    auto previous = std::move(slot());
    slot() = std::move(device);
    return previous;
}

}  // namespace platform
