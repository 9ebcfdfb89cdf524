// Sound fixtures made by code: sine waves encoded to MP3, OGG Vorbis or WAV with libsndfile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class SoundFormat { Mp3, Ogg, Wav };

// Interleaved samples of a sine of `frequency` Hz at `amplitude`, the same on every channel.
std::vector<float> sineWave(double frequency, double seconds, double amplitude, int rate = 44100, int channels = 2);

// The bytes of a sound file holding the interleaved samples; throws when libsndfile refuses.
std::vector<std::uint8_t> encodeSound(const std::vector<float>& samples, int rate, int channels, SoundFormat format);

// Root mean square of one channel (0 or 1) of interleaved stereo frames [from, to).
double rms(const std::vector<float>& stereo, int channel, std::size_t fromFrame, std::size_t toFrame);

}  // namespace testsupport
