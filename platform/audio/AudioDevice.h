// AudioDevice: where sounds go. One per run, installed in a process-wide slot.
//
// Two backends behind this interface: SdlAudioDevice (SDL2, 44,100 Hz stereo floats) and
// NullAudioDevice (no sound card: nothing is heard, tests pull the mixed frames by hand). The game
// plays clips and streams the same way on both and never knows which it got. `open` picks SDL
// and falls back to the null device, so the game carries on without sound when no device opens.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioMixer.h"

namespace platform {

class EventLoop;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Plays a decoded clip from startMs, 1 + loops times.
    std::shared_ptr<SoundChannel> play(std::shared_ptr<const SoundClip> clip, double startMs = 0, int loops = 0,
                                       SoundTransform transform = {}) {
        return mixer_.play(std::move(clip), startMs, loops, transform);
    }
    // Plays a pull-mode stream; its callback is asked for frames as the output needs them.
    std::shared_ptr<SoundChannel> playStream(std::shared_ptr<PcmStream> stream, SoundTransform transform = {}) {
        return mixer_.playStream(std::move(stream), transform);
    }
    void stopAll() { mixer_.stopAll(); }
    std::size_t activeChannels() const { return mixer_.activeChannels(); }

    // False for the null device: nothing is heard.
    virtual bool hasOutput() const = 0;
    virtual std::string backendName() const = 0;

    // The SDL device when one opens on `loop` (SDL_AUDIODRIVER chooses the driver), else a null
    // device that follows the loop's clock. The reason for falling back is traced once.
    static std::unique_ptr<AudioDevice> open(EventLoop& loop);

    // The process-wide device: the one installed last, else a null device made on first use.
    static AudioDevice& instance();
    // Installs `device` as the process-wide device (null uninstalls); returns the previous one.
    static std::unique_ptr<AudioDevice> install(std::unique_ptr<AudioDevice> device);

protected:
    AudioDevice() = default;
    AudioMixer mixer_;
};

}  // namespace platform
