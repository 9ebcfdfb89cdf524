#include "support/SoundFixtures.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include <sndfile.h>

namespace testsupport {

namespace {

// A growable in-memory file for libsndfile's virtual I/O.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t vLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t vSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : static_cast<sf_count_t>(f->bytes.size());
    f->pos = base + offset;
    return f->pos;
}
sf_count_t vRead(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t avail = static_cast<sf_count_t>(f->bytes.size()) - f->pos;
    sf_count_t n = std::max<sf_count_t>(0, std::min(count, avail));
    std::memcpy(out, f->bytes.data() + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    return n;
}
sf_count_t vWrite(const void* in, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    auto end = static_cast<std::size_t>(f->pos + count);
    if (f->bytes.size() < end) f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->pos, in, static_cast<std::size_t>(count));
    f->pos += count;
    return count;
}
sf_count_t vTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

}  // namespace

std::vector<float> sineWave(double frequency, double seconds, double amplitude, int rate, int channels) {
    auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        auto v = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
    }
    return out;
}

std::vector<std::uint8_t> encodeSound(const std::vector<float>& samples, int rate, int channels, SoundFormat format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    switch (format) {
        case SoundFormat::Mp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
        case SoundFormat::Ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
        case SoundFormat::Wav: info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT; break;
    }
    MemoryFile file;
    SF_VIRTUAL_IO io{vLength, vSeek, vRead, vWrite, vTell};
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sf) throw std::runtime_error(std::string("libsndfile cannot write: ") + sf_strerror(nullptr));
    sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    if (sf_writef_float(sf, samples.data(), frames) != frames) {
        std::string why = sf_strerror(sf);
        sf_close(sf);
        throw std::runtime_error("libsndfile write failed: " + why);
    }
    sf_close(sf);
    return file.bytes;
}

double rms(const std::vector<float>& stereo, int channel, std::size_t fromFrame, std::size_t toFrame) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = fromFrame; i < toFrame && i * 2 + 1 < stereo.size(); ++i, ++n) {
        double v = stereo[i * 2 + static_cast<std::size_t>(channel)];
        sum += v * v;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

}  // namespace testsupport
