/*
 * Turns MP3 or OGG Vorbis bytes into a clip that holds either all its samples as stereo floats or
 * a decoder that produces them on demand. decode() picks between the two by length, stream()
 * prefers the decoder whatever the length, and extract() hides the difference from the reader.
 * Both constructors add the clip's size to the shared bytesInUse_ and the destructor takes it off
 * again, so bytesHeld() must not change during a clip's life.
 */
#include "platform/audio/SoundClip.h"

#include <algorithm>
#include <cstring>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include "platform/audio/MemoryReader.h"
#include "platform/runtime/Error.h"

namespace platform {

namespace {

// Decoding reads the compressed data in pieces of this size (mpg123 and vorbisfile both work
// through a reader callback).
constexpr std::size_t READ_CHUNK = 64 * 1024;

Error audioError(const std::string& name, const std::string& what) {
    return Error::named("AudioError", "[SoundClip] cannot decode '" + name + "': " + what);
}

// Linear resampling of interleaved stereo to SAMPLE_RATE; good enough for short effects whose
// source rate differs (the game's assets are 44,100 Hz already).
std::vector<float> resampleStereo(std::vector<float> in, long rate) {
    // The empty case must leave here, since inFrames - 1 below would wrap around.
    if (rate == SoundClip::SAMPLE_RATE || in.empty()) return in;
    std::size_t inFrames = in.size() / 2;
    std::size_t outFrames = static_cast<std::size_t>(
        static_cast<double>(inFrames) * SoundClip::SAMPLE_RATE / static_cast<double>(rate));
    std::vector<float> out(outFrames * 2);
    double step = static_cast<double>(rate) / SoundClip::SAMPLE_RATE;
    // At 22,050 Hz the step is 0.5, so output frame 3 reads source position 1.5, an equal blend of
    // input frames 1 and 2. Past the last input frame both indexes are clamped, which repeats that
    // frame.
    for (std::size_t i = 0; i < outFrames; ++i) {
        double src = static_cast<double>(i) * step;
        std::size_t a = std::min(static_cast<std::size_t>(src), inFrames - 1);
        std::size_t b = std::min(a + 1, inFrames - 1);
        float t = static_cast<float>(src - static_cast<double>(a));
        for (int c = 0; c < 2; ++c) out[i * 2 + c] = in[a * 2 + c] * (1 - t) + in[b * 2 + c] * t;
    }
    return out;
}


bool looksLikeOgg(std::span<const std::uint8_t> b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }

// Accepts an ID3 tag or a bare frame header: 0xFF 0xFB passes because 0xFB & 0xE0 is 0xE0.
bool looksLikeMp3(std::span<const std::uint8_t> b) {
    if (b.size() >= 3 && std::memcmp(b.data(), "ID3", 3) == 0) return true;
    // An MPEG audio frame header starts with 11 set sync bits.
    return b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
}

}  // namespace

SoundClip::SoundClip(std::vector<float> interleaved, std::string name)
    : samples_(std::move(interleaved)), name_(std::move(name)) {
    // Pads a half frame with silence, so five floats become six and the frame arithmetic stays
    // whole.
    if (samples_.size() % CHANNELS != 0) samples_.push_back(0.0f);
    // Decoding grows the samples piece by piece, leaving up to as much again unused behind them;
    // an effect is kept for the whole screen, so it keeps only what it holds.
    samples_.shrink_to_fit();
    bytesInUse_ += bytesHeld();
}

SoundClip::~SoundClip() { bytesInUse_ -= bytesHeld(); }

SoundClip::SoundClip(std::unique_ptr<AudioStreamDecoder> stream, std::string name)
    : stream_(std::move(stream)), name_(std::move(name)) {
    bytesInUse_ += bytesHeld();
}

std::size_t SoundClip::extract(float* out, std::size_t count, std::size_t start) const {
    if (stream_) return stream_->read(out, count, start);
    std::size_t total = frames();
    // Tested before the subtraction below, which would wrap for a start beyond the end.
    if (start >= total) return 0;
    std::size_t n = std::min(count, total - start);
    std::memcpy(out, samples_.data() + start * CHANNELS, n * CHANNELS * sizeof(float));
    return n;
}

std::shared_ptr<const SoundClip> SoundClip::decode(std::span<const std::uint8_t> bytes, const std::string& name) {
    if (!bytes.empty() && (looksLikeOgg(bytes) || looksLikeMp3(bytes))) {
        // Long enough to stream? The decoder knows the length without decoding the sound.
        std::unique_ptr<AudioStreamDecoder> stream;
        // An error here is swallowed because the whole decode below meets the same bytes and
        // throws its own. A null stream or a sound under the threshold also falls through to it.
        try {
            stream = AudioStreamDecoder::open(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name);
        } catch (const Error&) {
            // Damaged data: decoding it whole says what is wrong with it.
        }
        if (stream && static_cast<double>(stream->frames()) >= STREAM_FROM_SECONDS * SAMPLE_RATE)
            return std::make_shared<const SoundClip>(std::move(stream), name);
    }
    // Both tests check the size first, so empty data reaches the throw.
    if (looksLikeOgg(bytes)) return decodeOgg(bytes, name);
    if (looksLikeMp3(bytes)) return decodeMp3(bytes, name);
    throw audioError(name, bytes.empty() ? "no data" : "neither MP3 nor OGG Vorbis data");
}

// Unlike decode(), this lets an error from open() reach the caller; only a null decoder falls back
// to decode().
std::shared_ptr<const SoundClip> SoundClip::stream(std::span<const std::uint8_t> bytes, const std::string& name) {
    if (auto stream = AudioStreamDecoder::open(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name))
        return std::make_shared<const SoundClip>(std::move(stream), name);
    return decode(bytes, name);
}

std::shared_ptr<const SoundClip> SoundClip::decodeMp3(std::span<const std::uint8_t> bytes, const std::string& name) {
    // Runs once, on the first call; the result is kept, so a failed start makes every later call
    // throw too.
    static const int initialised = mpg123_init();
    if (initialised != MPG123_OK) throw audioError(name, "the MP3 decoder did not start");
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, &err), mpg123_delete);
    if (!mh) throw audioError(name, mpg123_plain_strerror(err));
    // Ask for 44,100 Hz stereo floats whatever the file holds; mpg123 converts rate and channels.
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_FORCE_FLOAT | MPG123_QUIET, 0);
    // Clearing the format table first leaves one permitted output, which is why the bytes read
    // below can be copied straight into floats.
    mpg123_format_none(mh.get());
    mpg123_format(mh.get(), SAMPLE_RATE, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    MemoryReader reader{bytes};
    MemoryReader::installOn(mh.get());
    if (mpg123_open_handle(mh.get(), &reader) != MPG123_OK) throw audioError(name, mpg123_strerror(mh.get()));

    std::vector<float> samples;
    std::vector<unsigned char> buf(READ_CHUNK);
    for (;;) {
        size_t done = 0;
        int rc = mpg123_read(mh.get(), buf.data(), buf.size(), &done);
        // Samples are stored before the return code is looked at, since a read can deliver data
        // together with a code that ends the loop.
        std::size_t count = done / sizeof(float);
        if (count > 0) {
            std::size_t at = samples.size();
            samples.resize(at + count);
            std::memcpy(samples.data() + at, buf.data(), count * sizeof(float));
        }
        if (rc == MPG123_DONE) break;
        if (rc == MPG123_NEW_FORMAT || rc == MPG123_OK) continue;
        // The input ran out in mid-stream: what was decoded so far is kept rather than rejected.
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
    ov_callbacks callbacks = MemoryReader::oggCallbacks();
    OggVorbis_File vf;
    // From a successful open onwards, each way out has to call ov_clear.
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
        // Returns frames per channel, at most 4,096, in buffers that belong to vf, so they are
        // copied out before the next read.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            if (n == OV_HOLE) continue;  // a gap in the stream: carry on with what follows
            ov_clear(&vf);
            throw audioError(name, "corrupt OGG Vorbis data");
        }
        // Asked for each block, as chained streams may change their channel count. Mono is doubled
        // into both sides; beyond two channels only the first two are kept.
        int ch = ov_info(&vf, section)->channels;
        for (long i = 0; i < n; ++i) {
            samples.push_back(pcm[0][i]);
            samples.push_back(ch > 1 ? pcm[1][i] : pcm[0][i]);
        }
    }
    ov_clear(&vf);
    if (samples.empty()) throw audioError(name, "no OGG audio data");
    // Uses the copied rate, as info went with ov_clear. For example, 1,000 frames at 22,050 Hz
    // become 2,000 here.
    return std::make_shared<const SoundClip>(resampleStereo(std::move(samples), rate), name);
}

}  // namespace platform
