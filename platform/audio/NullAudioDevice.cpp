/*
 * Runs a mixer without a sound card: in manual mode only pull() advances it, while in clocked mode
 * the event loop calls poll(), which mixes into a scratch buffer that nobody plays. Both paths add
 * to framesMixed_.
 */
#include "platform/audio/NullAudioDevice.h"

#include <cmath>
#include <stdexcept>

namespace platform {

namespace {
// Clocked mode mixes in blocks of at most this many frames, as a sound card's period would.
constexpr std::size_t CLOCKED_BLOCK = 1024;
}  // namespace

NullAudioDevice::NullAudioDevice(Mode mode, EventLoop* loop) : mode_(mode), loop_(loop) {
    if (mode_ == Mode::Clocked) {
        if (!loop_) throw std::logic_error("[NullAudioDevice] the clocked mode needs an event loop");
        startMs_ = loop_->now();
        loop_->addSource(this);
    }
}

NullAudioDevice::~NullAudioDevice() {
    if (mode_ == Mode::Clocked) loop_->removeSource(this);
}

std::vector<float> NullAudioDevice::pull(std::size_t frames) {
    std::vector<float> out(frames * 2);
    mixer_.mix(out.data(), frames);
    framesMixed_ += frames;
    return out;
}

// The frames due are counted from startMs_, not from the previous turn, so rounding never builds
// up: at 100 ms, 4,410 are due, mixed as four blocks of 1,024 and one of 314.
void NullAudioDevice::poll() {
    auto due = static_cast<std::uint64_t>(std::floor((loop_->now() - startMs_) * SoundClip::SAMPLE_RATE / 1000.0));
    while (framesMixed_ < due) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(CLOCKED_BLOCK, due - framesMixed_));
        scratch_.resize(n * 2);
        mixer_.mix(scratch_.data(), n);
        framesMixed_ += n;
    }
}

}  // namespace platform
