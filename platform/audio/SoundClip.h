// SoundClip: a decoded sound (MP3 or OGG) read as interleaved stereo floats at 44,100 frames/s.
//
// A short clip (an effect) is decoded once, whole, when its asset loads; a long one (music) keeps
// only its compressed bytes and is decoded a piece at a time as it plays (held whole, a track of
// three minutes would take 60 MB). Channels and the music player read frames out of either kind
// with extract(). Clips are shared; a streamed clip's decoder moves on as it is read, on the
// application thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioStreamDecoder.h"

namespace platform {

class SoundClip {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;
    // Sounds at least this long are streamed instead of decoded whole.
    static constexpr double STREAM_FROM_SECONDS = 15;

    // Takes interleaved stereo samples (left, right, left, ...) at SAMPLE_RATE.
    SoundClip(std::vector<float> interleaved, std::string name);
    // A clip read out of a decoder as it plays.
    SoundClip(std::unique_ptr<AudioStreamDecoder> stream, std::string name);

    // Decodes compressed data, telling MP3 from OGG Vorbis by its first bytes. Other rates are
    // resampled to 44,100 Hz and mono becomes stereo. Fails with platform::Error (name
    // "AudioError") whose message names the asset; never crashes on corrupt input. A sound of
    // STREAM_FROM_SECONDS or more comes back streamed (an OGG stream of another rate excepted).
    static std::shared_ptr<const SoundClip> decode(std::span<const std::uint8_t> bytes, const std::string& name);
    // Always streamed (when the data allows it, else decoded whole).
    static std::shared_ptr<const SoundClip> stream(std::span<const std::uint8_t> bytes, const std::string& name);
    static std::shared_ptr<const SoundClip> decodeMp3(std::span<const std::uint8_t> bytes, const std::string& name);
    static std::shared_ptr<const SoundClip> decodeOgg(std::span<const std::uint8_t> bytes, const std::string& name);

    const std::string& name() const { return name_; }
    std::size_t frames() const { return stream_ ? stream_->frames() : samples_.size() / CHANNELS; }
    double lengthMs() const { return frames() * 1000.0 / SAMPLE_RATE; }
    // The decoded samples of a clip decoded whole; empty for a streamed one (read it with extract).
    const std::vector<float>& samples() const { return samples_; }
    bool streamed() const { return stream_ != nullptr; }
    // What the clip holds in memory: its samples, or a streamed clip's compressed bytes.
    std::size_t bytesHeld() const { return stream_ ? stream_->bytesHeld() : samples_.capacity() * sizeof(float); }
    // What every clip alive holds together (for the memory benchmarks).
    static std::size_t bytesInUse() { return bytesInUse_; }
    ~SoundClip();
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    // Copies up to `count` frames starting at frame `start` into out (2 floats per frame);
    // returns how many were copied (fewer near the end, 0 past it).
    std::size_t extract(float* out, std::size_t count, std::size_t start) const;

private:
    std::vector<float> samples_;
    std::unique_ptr<AudioStreamDecoder> stream_;
    std::string name_;
    static inline std::size_t bytesInUse_ = 0;
};

}  // namespace platform
