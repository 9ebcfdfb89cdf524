// SdlAudioDevice: sound through SDL2's audio output, 44,100 Hz stereo 32-bit floats, pull mode.
//
// SDL pulls from its own audio thread; the game must never run there. So the mixer runs on the
// application thread: as an I/O source of the event loop, each turn tops up a small buffer of
// mixed frames (stream callbacks run then, on the application thread), and SDL's callback only
// copies from that buffer under a lock, playing silence if it ever runs dry.
#pragma once

#include <SDL.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/runtime/EventLoop.h"

namespace platform {

class SdlAudioDevice : public AudioDevice, private EventLoop::Source {
public:
    // Opens the default output (SDL_AUDIODRIVER chooses the driver). Returns null and sets
    // `error` when SDL has no audio device to open.
    static std::unique_ptr<SdlAudioDevice> open(EventLoop& loop, std::string* error = nullptr);
    ~SdlAudioDevice() override;

    bool hasOutput() const override { return true; }
    std::string backendName() const override { return driver_; }
    // Frames mixed and waiting for SDL.
    std::size_t bufferedFrames() const;

private:
    explicit SdlAudioDevice(EventLoop& loop);
    void poll() override;
    static void onAudio(void* self, Uint8* stream, int len);

    EventLoop& loop_;
    SDL_AudioDeviceID id_ = 0;
    std::string driver_;
    mutable std::mutex mutex_;
    std::vector<float> ring_;  // interleaved stereo, consumed from ringRead_
    std::size_t ringRead_ = 0;
    std::vector<float> block_;
};

}  // namespace platform
