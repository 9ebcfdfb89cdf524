#include "platform/codec/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/runtime/Error.h"

namespace platform {
namespace {

constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;
// First guess for the inflated size, as a multiple of the input; the buffer doubles from there.
constexpr std::size_t kInitialRatio = 4;
constexpr std::size_t kMinInitialOutput = 4096;
// zlib counts in uInt: feed and drain at most this much per call.
constexpr std::size_t kMaxPiece = UINT_MAX;

[[noreturn]] void fail(const std::string& what, const char* reason) {
    throw Error::named("DecodeError", reason ? what + " (" + reason + ")" : what);
}

// Ends the stream however the function is left.
struct InflateGuard {
    z_stream& z;
    ~InflateGuard() { inflateEnd(&z); }
};
struct DeflateGuard {
    z_stream& z;
    ~DeflateGuard() { deflateEnd(&z); }
};

const char* formatName(Zlib::Format f) { return f == Zlib::Format::Zlib ? "zlib stream" : "raw deflate data"; }

int windowBits(Zlib::Format f) { return f == Zlib::Format::Zlib ? kWindowBits : -kWindowBits; }

// Gives zlib the next stretch of input once it has used up the previous one.
void feed(z_stream& z, ByteView data, std::size_t& consumed) {
    if (z.avail_in != 0) return;
    const std::size_t piece = std::min(kMaxPiece, data.size() - consumed);
    z.next_in = const_cast<Bytef*>(data.data() + consumed);
    z.avail_in = static_cast<uInt>(piece);
    consumed += piece;
}

// Offers the unused end of `out` (growing it first when full, up to `cap`) as zlib's output.
void drainInto(z_stream& z, Bytes& out, std::size_t& produced, std::size_t cap) {
    if (produced == out.size()) out.resize(std::min(cap, std::max(out.size() * 2, kMinInitialOutput)));
    const std::size_t room = std::min(kMaxPiece, out.size() - produced);
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(room);
}

}  // namespace

Bytes Zlib::deflate(ByteView data, Format format, int level) {
    if (level < -1 || level > 9)
        throw Error::named("ArgumentError", "zlib compression level must be -1 to 9, got " + std::to_string(level));
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, windowBits(format), kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        fail("cannot start compression", z.msg);
    DeflateGuard guard{z};
    Bytes out(deflateBound(&z, static_cast<uLong>(std::min<std::size_t>(data.size(), ULONG_MAX))));
    std::size_t consumed = 0, produced = 0;
    for (int rc = Z_OK; rc != Z_STREAM_END;) {
        feed(z, data, consumed);
        drainInto(z, out, produced, SIZE_MAX);
        const uInt room = z.avail_out;
        rc = ::deflate(&z, consumed == data.size() && z.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH);
        produced += room - z.avail_out;
        if (rc == Z_STREAM_ERROR) fail("compression failed", z.msg);
    }
    out.resize(produced);
    return out;
}

Bytes Zlib::inflate(ByteView data, Format format, std::size_t maxSize) {
    const std::string what = formatName(format);
    z_stream z{};
    if (inflateInit2(&z, windowBits(format)) != Z_OK) fail("cannot start decompression", z.msg);
    InflateGuard guard{z};
    // One byte past the limit tells "exactly at the limit" from "more than the limit".
    const std::size_t cap = maxSize == SIZE_MAX ? maxSize : maxSize + 1;
    Bytes out(std::min(cap, std::max(kMinInitialOutput, data.size() * kInitialRatio)));
    std::size_t consumed = 0, produced = 0;
    for (;;) {
        feed(z, data, consumed);
        drainInto(z, out, produced, cap);
        const uInt room = z.avail_out;
        const int rc = ::inflate(&z, Z_NO_FLUSH);
        produced += room - z.avail_out;
        if (produced > maxSize)
            fail(what + " inflates to more than the limit of " + std::to_string(maxSize) + " bytes", nullptr);
        if (rc == Z_STREAM_END) break;
        if (rc == Z_NEED_DICT) fail(what + " needs a preset dictionary", nullptr);
        if (rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) fail(what + " is damaged", z.msg);
        // Z_BUF_ERROR: no progress was possible. Output room is always offered, so the input ran out
        // before the stream's end.
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && consumed == data.size()) fail(what + " is truncated", nullptr);
    }
    if (z.avail_in != 0 || consumed != data.size()) fail(what + " is followed by unexpected bytes", nullptr);
    out.resize(produced);
    return out;
}

}  // namespace platform
