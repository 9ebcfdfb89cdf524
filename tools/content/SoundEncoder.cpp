/*
 * Encodes float samples into a byte vector in memory by giving libsndfile callbacks in place of a
 * disk file. encode picks container and codec, opens a MemoryFile for writing, passes all frames
 * in one call and returns the bytes once the handle is closed. The callbacks share the
 * MemoryFile's single position, which reads, writes and seeks all move.
 */
#include "tools/content/SoundEncoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include <sndfile.h>

namespace tools {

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
    // Grows only when the write passes the end, so after a seek back, as for patching a header,
    // the bytes behind the written range stay.
    if (f->bytes.size() < end) f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->pos, in, static_cast<std::size_t>(count));
    f->pos += count;
    return count;
}
sf_count_t vTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

}  // namespace

std::vector<std::uint8_t> SoundEncoder::encode(const std::vector<float>& samples, int rate, int channels, Format format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    switch (format) {
        case Format::Mp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
        case Format::Ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
        case Format::Wav: info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT; break;
    }
    MemoryFile file;
    SF_VIRTUAL_IO io{vLength, vSeek, vRead, vWrite, vTell};
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sf) throw std::runtime_error(std::string("libsndfile cannot write: ") + sf_strerror(nullptr));
    // libsndfile counts frames, one sample per channel; an incomplete last frame is dropped: 7
    // samples on 2 channels give 3 frames.
    sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    if (sf_writef_float(sf, samples.data(), frames) != frames) {
        // The message is fetched before closing, because sf_strerror needs the open handle.
        std::string why = sf_strerror(sf);
        sf_close(sf);
        throw std::runtime_error("libsndfile write failed: " + why);
    }
    // Closing flushes what the encoder still holds and completes the headers through vWrite, so
    // the bytes must not be taken earlier.
    sf_close(sf);
    return file.bytes;
}

}  // namespace tools
