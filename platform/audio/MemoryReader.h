// MemoryReader: a read cursor over bytes held elsewhere, for the audio decoders' reader
// callbacks (mpg123 and vorbisfile both read their input through callbacks).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

namespace platform {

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

    // Makes mpg123 read through a MemoryReader given as the handle of mpg123_open_handle.
    static void installOn(mpg123_handle* handle) {
        mpg123_replace_reader_handle(
            handle,
            [](void* self, void* buf, size_t n) {
                return static_cast<mpg123_ssize_t>(static_cast<MemoryReader*>(self)->read(buf, n));
            },
            [](void* self, off_t offset, int whence) {
                return static_cast<off_t>(static_cast<MemoryReader*>(self)->seek(offset, whence));
            },
            nullptr);
    }
    // The vorbisfile callbacks over a MemoryReader given as the data source of ov_open_callbacks.
    static ov_callbacks oggCallbacks() {
        return {[](void* out, size_t size, size_t count, void* self) -> size_t {
                    return size == 0 ? 0 : static_cast<MemoryReader*>(self)->read(out, size * count) / size;
                },
                [](void* self, ogg_int64_t offset, int whence) -> int {
                    return static_cast<MemoryReader*>(self)->seek(offset, whence) < 0 ? -1 : 0;
                },
                nullptr, [](void* self) -> long { return static_cast<long>(static_cast<MemoryReader*>(self)->pos); }};
    }
};

}  // namespace platform
