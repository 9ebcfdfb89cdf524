// MusicPlayer: the one music track of the run: plays a track by name from an asset group, fades it
// out, and holds the volume record whose six factors make the volume heard.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "media/IMusicController.h"
#include "media/VolumeContainer.h"

namespace rabbit {

class AssetProvider;

class MusicPlayer {
public:
    MusicPlayer() = delete;

    static constexpr double DEFAULT_FADE_OUT_TIME = 5;

    // Plays the track `name` of the group from `offset` seconds: on the sample-fed controller when
    // manualSampling is true, on the channel controller otherwise. The current track's name again
    // does nothing (whatever the group); a name the group lacks is traced and changes nothing.
    static void play(const AssetProvider& provider, const std::string& name, double offset = 0, bool manualSampling = true);
    static void play(std::shared_ptr<const BGM> bgm, const std::string& name, double offset = 0, bool manualSampling = true);
    // Fades the current track out and forgets its name, so that the same name can play again; the
    // track runs on silently until the next play replaces it.
    static void fadeOut(double time = DEFAULT_FADE_OUT_TIME);
    // Stops and disposes the current controller and forgets the track's name.
    static void stop();

    static double masterVolume() { return volumes()->masterVolume(); }
    static void setMasterVolume(double value) { volumes()->setMasterVolume(value); }
    static double volume() { return volumes()->volume(); }
    static void setVolume(double value) { volumes()->setVolume(value); }
    static void setBackgroundVolume(double value) { volumes()->setBackgroundVolume(value); }

    static const std::optional<std::string>& currentName() { return state().name; }
    static const std::shared_ptr<IMusicController>& controller() { return state().controller; }
    static const std::shared_ptr<VolumeContainer>& volumes() { return state().volumes; }

    // Stops the track and starts a fresh volume record (the end of a run, tests).
    static void reset();

private:
    struct State {
        std::optional<std::string> name;
        std::shared_ptr<IMusicController> controller;
        std::shared_ptr<VolumeContainer> volumes = std::make_shared<VolumeContainer>();
        State() = default;
        State(const State&) = delete;
        State& operator=(const State&) = delete;
        // The run's music stops with it.
        ~State();
    };
    static State& state();
};

}  // namespace rabbit
