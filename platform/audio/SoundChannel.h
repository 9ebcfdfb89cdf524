// SoundChannel: one playing clip or stream; stop it, read its position, change its volume.
//
// The mixer owns the channel while it plays; the caller keeps a handle. When the sound ends by
// itself (last loop played, stream ran dry) the channel raises SOUND_COMPLETE on a later turn; a
// channel stopped by stop() raises nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/audio/PcmStream.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundTransform.h"
#include "platform/runtime/EventDispatcher.h"

namespace platform {

class SoundChannel : public EventDispatcher, public std::enable_shared_from_this<SoundChannel> {
public:
    static constexpr const char* SOUND_COMPLETE = "soundComplete";

    // A clip from startFrame, played 1 + loops times (each repeat starts at startFrame again).
    SoundChannel(std::shared_ptr<const SoundClip> clip, std::size_t startFrame, int loops, SoundTransform transform);
    // A pull-mode stream.
    SoundChannel(std::shared_ptr<PcmStream> stream, SoundTransform transform);

    // Position in milliseconds: within the clip for a clip channel, the time played for a stream.
    double position() const;
    bool isPlaying() const { return playing_; }
    void stop() { playing_ = false; }

    const SoundTransform& transform() const { return transform_; }
    // Takes effect from the next mixed frame.
    void setTransform(const SoundTransform& t) { transform_ = t; }

    const std::shared_ptr<const SoundClip>& clip() const { return clip_; }

    // Mixer side: adds up to `frames` frames into out (interleaved stereo). Marks the channel
    // finished when it ends; returns true when it ended by itself during this call.
    bool mixInto(float* out, std::size_t frames);

private:
    bool mixClip(float* out, std::size_t frames);
    bool mixStream(float* out, std::size_t frames);

    std::shared_ptr<const SoundClip> clip_;
    std::shared_ptr<PcmStream> stream_;
    std::size_t startFrame_ = 0;
    std::size_t frame_ = 0;  // next frame of the clip, or frames of the stream played
    int loopsLeft_ = 0;
    SoundTransform transform_;
    bool playing_ = true;
    // Stream side: frames written but not yet played, and whether the owner stopped writing.
    std::vector<float> pending_;
    std::size_t pendingRead_ = 0;
    bool streamEnding_ = false;
};

}  // namespace platform
