/*
 * Starts channels and sums them into one stereo buffer. play and playStream add to a shared
 * channel list; mix asks each channel for its part, drops those that have stopped and posts
 * completion notices, so listeners run outside the mix.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/EventLoop.h"

namespace platform {

std::shared_ptr<SoundChannel> AudioMixer::play(std::shared_ptr<const SoundClip> clip, double startMs, int loops,
                                               SoundTransform transform) {
    // Milliseconds become a frame index, with negative starts taken as 0: 500 ms at 44,100 Hz is
    // frame 22,050.
    auto start = static_cast<std::size_t>(std::llround(std::max(0.0, startMs) * SoundClip::SAMPLE_RATE / 1000.0));
    auto channel = std::make_shared<SoundChannel>(std::move(clip), start, loops, transform);
    channels_.push_back(channel);
    return channel;
}

std::shared_ptr<SoundChannel> AudioMixer::playStream(std::shared_ptr<PcmStream> stream, SoundTransform transform) {
    auto channel = std::make_shared<SoundChannel>(std::move(stream), transform);
    channels_.push_back(channel);
    return channel;
}

void AudioMixer::mix(float* out, std::size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    // A stream callback may start or stop channels while we mix: walk a copy.
    auto playing = channels_;
    std::vector<std::weak_ptr<SoundChannel>> completed;
    for (auto& ch : playing) {
        if (ch->mixInto(out, frames)) completed.push_back(ch);
    }
    // This filters the live list, not the copy, so a channel started by a callback stays and is
    // first heard in the next mix.
    std::erase_if(channels_, [](const std::shared_ptr<SoundChannel>& ch) { return !ch->isPlaying(); });
    for (std::size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    if (completed.empty()) return;
    if (EventLoop* loop = EventLoop::currentOrNull()) {
        for (auto& weak : completed) {
            // The weak pointer means a channel nobody holds by then gets no notice.
            loop->post([weak] {
                if (auto ch = weak.lock()) ch->dispatchEventWith(SoundChannel::SOUND_COMPLETE);
            });
        }
    }
}

void AudioMixer::stopAll() {
    for (auto& ch : channels_) ch->stop();
    channels_.clear();
}

}  // namespace platform
