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
    // The effect volume, for effects started from now on; the timeline player's frame sounds take
    // it too, at once, also those already playing.
    static void setMasterVolume(double value);

    // Volume 1 again, for the frame sounds too (tests).
    static void reset() { setMasterVolume(1); }

    // Told the name of every sound effect asked for, found or not (tests, diagnostics). Returns
    // the observer it replaces.
    using PlayObserver = std::function<void(const std::string& name)>;
    static PlayObserver setPlayObserver(PlayObserver observer);

private:
    struct State {
        platform::SoundTransform transform{};
        PlayObserver observer;
    };
    static State& state();
};

}  // namespace rabbit
