/*
 * Looks a sound effect up by name and starts it on the audio device with the run's effect volume,
 * after telling the observer the name.
 */
#include "media/SoundPlayer.h"

#include "assets/AssetProvider.h"
#include "core/ApplicationContext.h"
#include "platform/audio/AudioDevice.h"
#include "platform/runtime/Log.h"
#include "platform/timeline/TimelinePlayer.h"

namespace rabbit {

// The run's volume and observer, kept by the application context.
SoundPlayer::State& SoundPlayer::state() { return ApplicationContext::current().state<State>(); }

std::shared_ptr<platform::SoundChannel> SoundPlayer::play(const AssetProvider& assets, const std::string& name) {
    if (state().observer) state().observer(name);
    auto sound = assets.getSound(name);
    if (!sound) {
        platform::Log::warning("[SoundPlayer] no sound " + name + " in the group");
        return nullptr;
    }
    // The zeros are the start position and the repeat count, so the sound plays once.
    return platform::AudioDevice::instance().play(std::move(sound), 0, 0, state().transform);
}

SoundPlayer::PlayObserver SoundPlayer::setPlayObserver(PlayObserver observer) {
    // After the swap the parameter holds the former observer, so a caller can put it back later.
    std::swap(state().observer, observer);
    return observer;
}

void SoundPlayer::setMasterVolume(double value) {
    state().transform.volume = value;
    platform::TimelinePlayer::instance().setSoundVolume(value);
}

}  // namespace rabbit
