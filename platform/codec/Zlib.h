// Zlib: compression as zlib streams (RFC 1950: header, deflate data, Adler-32) or raw deflate
// (RFC 1951: no header, no checksum), both ways, over zlib.
//
// Inflation is bounded: output beyond `maxSize` bytes throws instead of growing without limit, so
// a small hostile input (a "zip bomb") cannot exhaust memory. A stream that is damaged, truncated
// (ends before its final block), needs a preset dictionary, or is followed by further bytes throws
// platform::Error named "DecodeError".
#pragma once

#include <cstddef>

#include "platform/codec/Bytes.h"

namespace platform {

class Zlib {
public:
    enum class Format {
        Zlib,  // windowBits 15
        Raw,   // windowBits -15
    };

    // Larger than any record, document or asset the game inflates, small enough to fail cleanly.
    static constexpr std::size_t kDefaultMaxSize = std::size_t(64) << 20;
    // zlib's own default (6): a fair trade of size for speed.
    static constexpr int kDefaultLevel = -1;

    Zlib() = delete;

    // `level` from 0 (store) to 9 (smallest), or -1 for zlib's default; another value throws.
    static Bytes deflate(ByteView data, Format format = Format::Zlib, int level = kDefaultLevel);
    static Bytes inflate(ByteView data, Format format = Format::Zlib, std::size_t maxSize = kDefaultMaxSize);
};

}  // namespace platform
