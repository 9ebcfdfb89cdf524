/*
 * Swaps in a null audio device driven by the loop's clock and holds the replaced device until
 * destruction.
 */
#include "support/frame/ClockedAudio.h"

#include "platform/audio/NullAudioDevice.h"

namespace testsupport {

ClockedAudio::ClockedAudio(platform::EventLoop& loop)
    : previous_(platform::AudioDevice::install(
          std::make_unique<platform::NullAudioDevice>(platform::NullAudioDevice::Mode::Clocked, &loop))) {}

// Channels are stopped while the clocked device is still the installed one.
ClockedAudio::~ClockedAudio() {
    platform::AudioDevice::instance().stopAll();
    platform::AudioDevice::install(std::move(previous_));
}

}  // namespace testsupport
