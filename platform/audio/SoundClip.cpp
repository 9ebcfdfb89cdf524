#include "platform/audio/SoundClip.h"

#include <algorithm>
#include <cstring>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include "platform/runtime/Error.h"

namespace platform {

namespace {

// Decoding reads the compressed data in pieces of this size (mpg123 and vorbisfile both work
// through a reader callback).
constexpr std::size_t READ_CHUNK = 64 * 1024;

Error audioError(const std::string& name, const std::string& what) {
    return Error::named("AudioError", "[SoundClip] cannot decode '" + name + "': " + what);
}

// A read cursor over the caller's bytes, for the decoders' reader callbacks.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;

    std::size_t read(void* out, std::size_t n) {
        n = std::min(n, bytes.size() - pos);
        if (n == 0) return 0;
        std::memcpy(out, bytes.data() + pos, n);
        pos += n;
        return n;
    }
    long long seek(long long offset, int whence) {
        long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(pos)
                                                                       : static_cast<long long>(bytes.size());
        long long to = base + offset;
        if (to < 0 || to > static_cast<long long>(bytes.size())) return -1;
        pos = static_cast<std::size_t>(to);
        return to;
    }
};

// Linear resampling of interleaved stereo to SAMPLE_RATE; good enough for short effects whose
// source rate differs (the game's assets are 44,100 Hz already).
std::vector<float> resampleStereo(const std::vector<float>& in, long rate) {
    if (rate == SoundClip::SAMPLE_RATE || in.empty()) return in;
    std::size_t inFrames = in.size() / 2;
    std::size_t outFrames = static_cast<std::size_t>(
        static_cast<double>(inFrames) * SoundClip::SAMPLE_RATE / static_cast<double>(rate));
    std::vector<float> out(outFrames * 2);
    double step = static_cast<double>(rate) / SoundClip::SAMPLE_RATE;
    for (std::size_t i = 0; i < outFrames; ++i) {
        double src = static_cast<double>(i) * step;
        std::size_t a = std::min(static_cast<std::size_t>(src), inFrames - 1);
        std::size_t b = std::min(a + 1, inFrames - 1);
        float t = static_cast<float>(src - static_cast<double>(a));
        for (int c = 0; c < 2; ++c) out[i * 2 + c] = in[a * 2 + c] * (1 - t) + in[b * 2 + c] * t;
    }
    return out;
}

// mpg123 handle reader callbacks.
mpg123_ssize_t mpgRead(void* handle, void* buf, size_t n) {
    return static_cast<mpg123_ssize_t>(static_cast<MemoryReader*>(handle)->read(buf, n));
}
off_t mpgSeek(void* handle, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<MemoryReader*>(handle)->seek(offset, whence));
}

// vorbisfile reader callbacks.
size_t oggRead(void* out, size_t size, size_t count, void* src) {
    if (size == 0) return 0;
    return static_cast<MemoryReader*>(src)->read(out, size * count) / size;
}
int oggSeek(void* src, ogg_int64_t offset, int whence) {
    return static_cast<MemoryReader*>(src)->seek(offset, whence) < 0 ? -1 : 0;
}
long oggTell(void* src) { return static_cast<long>(static_cast<MemoryReader*>(src)->pos); }

bool looksLikeOgg(std::span<const std::uint8_t> b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }

bool looksLikeMp3(std::span<const std::uint8_t> b) {
    if (b.size() >= 3 && std::memcmp(b.data(), "ID3", 3) == 0) return true;
    // An MPEG audio frame header starts with 11 set sync bits.
    return b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
}

}  // namespace

SoundClip::SoundClip(std::vector<float> interleaved, std::string name)
    : samples_(std::move(interleaved)), name_(std::move(name)) {
    if (samples_.size() % CHANNELS != 0) samples_.push_back(0.0f);
}

std::size_t SoundClip::extract(float* out, std::size_t count, std::size_t start) const {
    std::size_t total = frames();
    if (start >= total) return 0;
    std::size_t n = std::min(count, total - start);
    std::memcpy(out, samples_.data() + start * CHANNELS, n * CHANNELS * sizeof(float));
    return n;
}

std::shared_ptr<const SoundClip> SoundClip::decode(std::span<const std::uint8_t> bytes, const std::string& name) {
    if (looksLikeOgg(bytes)) return decodeOgg(bytes, name);
    if (looksLikeMp3(bytes)) return decodeMp3(bytes, name);
    throw audioError(name, bytes.empty() ? "no data" : "neither MP3 nor OGG Vorbis data");
}

std::shared_ptr<const SoundClip> SoundClip::decodeMp3(std::span<const std::uint8_t> bytes, const std::string& name) {
    static const int initialised = mpg123_init();
    if (initialised != MPG123_OK) throw audioError(name, "the MP3 decoder did not start");
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, &err), mpg123_delete);
    if (!mh) throw audioError(name, mpg123_plain_strerror(err));
    // Ask for 44,100 Hz stereo floats whatever the file holds; mpg123 converts rate and channels.
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_FORCE_FLOAT | MPG123_QUIET, 0);
    mpg123_format_none(mh.get());
    mpg123_format(mh.get(), SAMPLE_RATE, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    MemoryReader reader{bytes};
    mpg123_replace_reader_handle(mh.get(), mpgRead, mpgSeek, nullptr);
    if (mpg123_open_handle(mh.get(), &reader) != MPG123_OK) throw audioError(name, mpg123_strerror(mh.get()));

    std::vector<float> samples;
    std::vector<unsigned char> buf(READ_CHUNK);
    for (;;) {
        size_t done = 0;
        int rc = mpg123_read(mh.get(), buf.data(), buf.size(), &done);
        std::size_t count = done / sizeof(float);
        if (count > 0) {
            std::size_t at = samples.size();
            samples.resize(at + count);
            std::memcpy(samples.data() + at, buf.data(), count * sizeof(float));
        }
        if (rc == MPG123_DONE) break;
        if (rc == MPG123_NEW_FORMAT || rc == MPG123_OK) continue;
        if (rc == MPG123_NEED_MORE) break;
        std::string why = mpg123_strerror(mh.get());
        mpg123_close(mh.get());
        throw audioError(name, why);
    }
    mpg123_close(mh.get());
    if (samples.empty()) throw audioError(name, "no MP3 audio frames found");
    return std::make_shared<const SoundClip>(std::move(samples), name);
}

std::shared_ptr<const SoundClip> SoundClip::decodeOgg(std::span<const std::uint8_t> bytes, const std::string& name) {
    MemoryReader reader{bytes};
    ov_callbacks callbacks{oggRead, oggSeek, nullptr, oggTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0) throw audioError(name, "not an OGG Vorbis stream");
    vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1) {
        ov_clear(&vf);
        throw audioError(name, "OGG stream without audio channels");
    }
    long rate = info->rate;
    std::vector<float> samples;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            if (n == OV_HOLE) continue;  // a gap in the stream: carry on with what follows
            ov_clear(&vf);
            throw audioError(name, "corrupt OGG Vorbis data");
        }
        int ch = ov_info(&vf, section)->channels;
        for (long i = 0; i < n; ++i) {
            samples.push_back(pcm[0][i]);
            samples.push_back(ch > 1 ? pcm[1][i] : pcm[0][i]);
        }
    }
    ov_clear(&vf);
    if (samples.empty()) throw audioError(name, "no OGG audio data");
    return std::make_shared<const SoundClip>(resampleStereo(samples, rate), name);
}

}  // namespace platform
