/*
 * Decodes MP3 or OGG Vorbis bytes held in memory into stereo floats, piece by piece. open looks at
 * the first bytes and builds one of two backends, whose constructor also finds the total frame
 * count. read then trims each request to that length, calls the backend's seekTo when the start
 * differs from where the last read ended, and calls decode. A failed seek or decode sets a damaged
 * flag, after which read returns 0.
 */
#include "platform/audio/AudioStreamDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include "platform/audio/MemoryReader.h"
#include "platform/audio/SoundClip.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"

namespace platform {

namespace {

Error audioError(const std::string& name, const std::string& what) {
    return Error::named("AudioError", "[AudioStreamDecoder] cannot stream '" + name + "': " + what);
}


// MP3 through mpg123, which converts any rate and channel count to 44,100 Hz stereo floats.
class Mp3Stream : public AudioStreamDecoder {
public:
    Mp3Stream(std::vector<std::uint8_t> bytes, const std::string& name) : AudioStreamDecoder(std::move(bytes), name) {
        // The library is started once, by the first stream; later streams check the same stored
        // result.
        static const int initialised = mpg123_init();
        if (initialised != MPG123_OK) throw audioError(name, "the MP3 decoder did not start");
        int err = MPG123_OK;
        handle_ = mpg123_new(nullptr, &err);
        if (!handle_) throw audioError(name, mpg123_plain_strerror(err));
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_FORCE_FLOAT | MPG123_QUIET, 0);
        // Clearing the format list and then allowing a single entry forces the conversion, so
        // decode can count on 8 bytes per frame.
        mpg123_format_none(handle_);
        mpg123_format(handle_, SoundClip::SAMPLE_RATE, MPG123_STEREO, MPG123_ENC_FLOAT_32);
        reader_.bytes = bytes_;
        MemoryReader::installOn(handle_);
        if (mpg123_open_handle(handle_, &reader_) != MPG123_OK) fail();
        // The scan reads every frame header once: the exact length and a seek index.
        if (mpg123_scan(handle_) != MPG123_OK) fail();
        const off_t length = mpg123_length(handle_);
        // mpg123 reports an unknown length as a negative number, so this check also keeps the
        // unsigned cast below from producing a huge count.
        if (length <= 0) fail("no MP3 audio frames found");
        frames_ = static_cast<std::size_t>(length);
    }
    ~Mp3Stream() override {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }

protected:
    // mpg123's own seek over a reader gives silence after the jump here, so the decoder goes
    // back to the start when it must and decodes its way to the frame (as a whole decode would,
    // so the frames are the same); a loop's start is usually near the beginning.
    bool seekTo(std::size_t from, std::size_t to) override {
        // Going from frame 10,000 back to 6,000 reopens at 0, then decodes and discards 4,096 and
        // 1,904 frames. Going forward to 12,000 discards 2,000 without reopening.
        if (to < from) {
            mpg123_close(handle_);
            // The reader keeps its own place, so the reopened handle would otherwise not start at
            // the first byte.
            reader_.pos = 0;
            if (mpg123_open_handle(handle_, &reader_) != MPG123_OK) return false;
            from = 0;
        }
        std::vector<float> skipped(SKIP_FRAMES * 2);
        while (from < to) {
            const long n = decode(skipped.data(), std::min(SKIP_FRAMES, to - from));
            if (n <= 0) return false;
            from += static_cast<std::size_t>(n);
        }
        return true;
    }
    // One mpg123 call may give less than asked, so this loops until count is reached or the data
    // ends. mpg123 counts in bytes: 1,024 frames are 8,192 bytes.
    long decode(float* out, std::size_t count) override {
        std::size_t got = 0;
        while (got < count) {
            size_t done = 0;
            const int rc = mpg123_read(handle_, out + got * 2, (count - got) * 2 * sizeof(float), &done);
            got += done / (2 * sizeof(float));
            if (rc == MPG123_DONE || rc == MPG123_NEED_MORE) break;
            // MPG123_NEW_FORMAT announces the output format and is no error, so the loop goes on.
            // On a real error, frames already decoded are returned first; -1 means there were
            // none.
            if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) return got > 0 ? static_cast<long>(got) : -1;
            // A successful call that yields nothing would otherwise repeat forever.
            if (done == 0 && rc == MPG123_OK) break;
        }
        return static_cast<long>(got);
    }

private:
    static constexpr std::size_t SKIP_FRAMES = 4096;
    // For the constructor alone: after it, the destructor would free the handle again. The message
    // is taken first because mpg123_strerror reads it from the handle.
    [[noreturn]] void fail(const std::string& why = {}) {
        const std::string what = why.empty() ? std::string(mpg123_strerror(handle_)) : why;
        mpg123_close(handle_);
        mpg123_delete(handle_);
        throw audioError(name_, what);
    }
    mpg123_handle* handle_ = nullptr;
    MemoryReader reader_;
};

// OGG Vorbis at 44,100 Hz through vorbisfile (mono is doubled to both sides).
class OggStream : public AudioStreamDecoder {
public:
    OggStream(std::vector<std::uint8_t> bytes, const std::string& name) : AudioStreamDecoder(std::move(bytes), name) {
        reader_.bytes = bytes_;
        ov_callbacks callbacks = MemoryReader::oggCallbacks();
        // A failed open leaves nothing to clear, so this throws directly and not through fail.
        if (ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks) != 0) throw audioError(name, "not an OGG Vorbis stream");
        const vorbis_info* info = ov_info(&file_, -1);
        if (!info || info->channels < 1) fail("OGG stream without audio channels");
        rate_ = info->rate;
        const ogg_int64_t total = ov_pcm_total(&file_, -1);
        if (total <= 0) fail("no OGG audio data");
        frames_ = static_cast<std::size_t>(total);
    }
    ~OggStream() override { ov_clear(&file_); }
    long rate() const { return rate_; }

protected:
    // vorbisfile seeks to the exact sample in either direction, so the current position is not
    // needed.
    bool seekTo(std::size_t, std::size_t to) override { return ov_pcm_seek(&file_, static_cast<ogg_int64_t>(to)) == 0; }
    long decode(float* out, std::size_t count) override {
        std::size_t got = 0;
        while (got < count) {
            float** pcm = nullptr;
            int section = 0;
            const long n = ov_read_float(&file_, &pcm, static_cast<int>(std::min<std::size_t>(count - got, 4096)), &section);
            if (n == 0) break;
            // A hole is a gap in the data; the next call carries on after it.
            if (n == OV_HOLE) continue;
            if (n < 0) return got > 0 ? static_cast<long>(got) : -1;
            // Chained streams can change channel count between sections, so it is looked up for
            // each block. Channels past the second are dropped.
            const vorbis_info* info = ov_info(&file_, section);
            const bool stereo = info && info->channels > 1;
            for (long i = 0; i < n; ++i) {
                out[(got + i) * 2] = pcm[0][i];
                out[(got + i) * 2 + 1] = stereo ? pcm[1][i] : pcm[0][i];
            }
            got += static_cast<std::size_t>(n);
        }
        return static_cast<long>(got);
    }

private:
    // A failure once the file is open: the destructor does not run for a constructor that throws.
    [[noreturn]] void fail(const std::string& what) {
        ov_clear(&file_);
        throw audioError(name_, what);
    }
    MemoryReader reader_;
    OggVorbis_File file_{};
    long rate_ = 0;
};

bool looksLikeOgg(const std::vector<std::uint8_t>& b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }

}  // namespace

std::unique_ptr<AudioStreamDecoder> AudioStreamDecoder::open(std::vector<std::uint8_t> bytes, const std::string& name) {
    if (looksLikeOgg(bytes)) {
        auto ogg = std::make_unique<OggStream>(std::move(bytes), name);
        // Nothing here resamples Vorbis, so a 48,000 Hz file gives null, while a file that cannot
        // be opened throws.
        if (ogg->rate() != SoundClip::SAMPLE_RATE) return nullptr;
        return ogg;
    }
    return std::make_unique<Mp3Stream>(std::move(bytes), name);
}

std::size_t AudioStreamDecoder::read(float* out, std::size_t count, std::size_t start) {
    if (damaged_ || start >= frames_) return 0;
    // With 100,000 frames in all, a read of 4,096 from 99,000 is cut to 1,000.
    count = std::min(count, frames_ - start);
    if (start != position_) {
        if (!seekTo(position_, start)) {
            damaged_ = true;
            Log::warning("[AudioStreamDecoder] '" + name_ + "' cannot seek to frame " + std::to_string(start) + ": it ends there");
            return 0;
        }
        position_ = start;
    }
    const long got = decode(out, count);
    if (got < 0) {
        damaged_ = true;
        Log::warning("[AudioStreamDecoder] '" + name_ + "' is damaged at frame " + std::to_string(position_) + ": it ends there");
        return 0;
    }
    // Advances by what was decoded, not what was asked, so a caller continuing from there needs no
    // seek.
    position_ += static_cast<std::size_t>(got);
    return static_cast<std::size_t>(got);
}

}  // namespace platform
