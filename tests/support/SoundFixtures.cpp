/*
 * Makes sine samples, encodes them to a sound file and measures the level of samples. The three
 * functions share interleaved float samples, where frame i of channel c sits at i * channels + c;
 * `rms` takes exactly two channels.
 */
#include "support/SoundFixtures.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tools/content/SoundEncoder.h"

namespace testsupport {

std::vector<float> sineWave(double frequency, double seconds, double amplitude, int rate, int channels) {
    // Rounding keeps a product just below a whole number from losing a frame: 0.1 s at 44100 gives
    // 4410 frames.
    auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        auto v = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
    }
    return out;
}

std::vector<std::uint8_t> encodeSound(const std::vector<float>& samples, int rate, int channels, SoundFormat format) {
    using F = tools::SoundEncoder::Format;
    F f = format == SoundFormat::Ogg ? F::Ogg : format == SoundFormat::Wav ? F::Wav : F::Mp3;
    return tools::SoundEncoder::encode(samples, rate, channels, f);
}

double rms(const std::vector<float>& stereo, int channel, std::size_t fromFrame, std::size_t toFrame) {
    double sum = 0;
    std::size_t n = 0;
    // A range that runs past the end stops at the last whole stereo frame, and the mean is taken
    // over the frames actually read. With none read the result is 0, not a division by zero.
    for (std::size_t i = fromFrame; i < toFrame && i * 2 + 1 < stereo.size(); ++i, ++n) {
        double v = stereo[i * 2 + static_cast<std::size_t>(channel)];
        sum += v * v;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

}  // namespace testsupport
