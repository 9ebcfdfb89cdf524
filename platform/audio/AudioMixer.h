// AudioMixer: sums the playing channels into stereo float frames; no threads, no device.
//
// Both audio devices own one: the SDL device mixes ahead into its output buffer, the null device
// mixes when a test pulls (or discards what the clock would have played). Channels that end by
// themselves raise their completion notice on a later turn of the current event loop.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/audio/PcmStream.h"
#include "platform/audio/SoundChannel.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundTransform.h"

namespace platform {

class AudioMixer {
public:
    // Plays a clip from startMs, 1 + loops times. A start past the clip's end completes at once.
    std::shared_ptr<SoundChannel> play(std::shared_ptr<const SoundClip> clip, double startMs = 0, int loops = 0,
                                       SoundTransform transform = {});
    std::shared_ptr<SoundChannel> playStream(std::shared_ptr<PcmStream> stream, SoundTransform transform = {});

    // Writes `frames` stereo frames into out (overwriting it), samples clipped to [-1, 1].
    void mix(float* out, std::size_t frames);
    void stopAll();
    std::size_t activeChannels() const { return channels_.size(); }

private:
    std::vector<std::shared_ptr<SoundChannel>> channels_;
};

}  // namespace platform
