// SoundEncoder: interleaved float samples to the bytes of an MP3, OGG Vorbis or WAV file through
// libsndfile, in memory. The game ships its sounds as MP3; the tests encode the other two as well.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

class SoundEncoder {
public:
    enum class Format { Mp3, Ogg, Wav };

    // Throws std::runtime_error when libsndfile refuses the format or the samples.
    static std::vector<std::uint8_t> encode(const std::vector<float>& samples, int rate, int channels, Format format);
};

}  // namespace tools
