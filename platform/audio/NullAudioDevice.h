// NullAudioDevice: the audio device of machines without sound.
//
// Manual mode (tests): nothing is mixed until pull(frames) asks for it, so audio output is
// checked by value. Clocked mode (a headless run): each turn it mixes and discards as many frames
// as the event loop's clock has moved on, so channels end and streams are asked for data on time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/runtime/EventLoop.h"

namespace platform {

class NullAudioDevice : public AudioDevice, private EventLoop::Source {
public:
    enum class Mode { Manual, Clocked };

    // Clocked mode needs the loop whose clock it follows.
    explicit NullAudioDevice(Mode mode = Mode::Manual, EventLoop* loop = nullptr);
    ~NullAudioDevice() override;

    // Mixes the next `frames` frames and returns them interleaved (left, right, ...).
    std::vector<float> pull(std::size_t frames);
    // Total frames mixed so far.
    std::uint64_t framesMixed() const { return framesMixed_; }

    bool hasOutput() const override { return false; }
    std::string backendName() const override { return "null"; }

private:
    void poll() override;

    Mode mode_;
    EventLoop* loop_;
    double startMs_ = 0;
    std::uint64_t framesMixed_ = 0;
    std::vector<float> scratch_;
};

}  // namespace platform
