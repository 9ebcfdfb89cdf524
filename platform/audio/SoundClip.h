// SoundClip: a decoded sound (MP3 or OGG) held as interleaved stereo floats at 44,100 frames/s.
//
// Every clip the game plays is decoded once, whole, when its asset loads; channels and the music
// player then read frames out of it without further work. Clips are immutable and shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

class SoundClip {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;

    // Takes interleaved stereo samples (left, right, left, ...) at SAMPLE_RATE.
    SoundClip(std::vector<float> interleaved, std::string name);

    // Decodes compressed data, telling MP3 from OGG Vorbis by its first bytes. Other rates are
    // resampled to 44,100 Hz and mono becomes stereo. Fails with platform::Error (name
    // "AudioError") whose message names the asset; never crashes on corrupt input.
    static std::shared_ptr<const SoundClip> decode(std::span<const std::uint8_t> bytes, const std::string& name);
    static std::shared_ptr<const SoundClip> decodeMp3(std::span<const std::uint8_t> bytes, const std::string& name);
    static std::shared_ptr<const SoundClip> decodeOgg(std::span<const std::uint8_t> bytes, const std::string& name);

    const std::string& name() const { return name_; }
    std::size_t frames() const { return samples_.size() / CHANNELS; }
    double lengthMs() const { return frames() * 1000.0 / SAMPLE_RATE; }
    const std::vector<float>& samples() const { return samples_; }

    // Copies up to `count` frames starting at frame `start` into out (2 floats per frame);
    // returns how many were copied (fewer near the end, 0 past it).
    std::size_t extract(float* out, std::size_t count, std::size_t start) const;

private:
    std::vector<float> samples_;
    std::string name_;
};

}  // namespace platform
