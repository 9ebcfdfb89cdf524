// SoundPlayer: plays sound effects by name from an asset group, all with one volume.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/SoundChannel.h"
#include "platform/audio/SoundTransform.h"

namespace rabbit {

class AssetProvider;

class SoundPlayer {
public:
    SoundPlayer() = delete;

    // Plays the sound once from its start with the effect settings; returns its channel, or null
    // (traced) when the group holds no sound of that name.
    static std::shared_ptr<platform::SoundChannel> play(const AssetProvider& assets, const std::string& name);

    static double masterVolume() { return state().transform.volume; }
    // The effect volume, for effects started from now on; it also goes to the listener (the
    // timeline player's frame sounds), which applies it at once to its sounds already playing.
    static void setMasterVolume(double value);
    static void setVolumeListener(std::function<void(double)> listener) { state().listener = std::move(listener); }

    // Volume 1 again and no listener (tests).
    static void reset() { state() = State{}; }

private:
    struct State {
        platform::SoundTransform transform{};
        std::function<void(double)> listener;
    };
    static State& state();
};

}  // namespace rabbit
