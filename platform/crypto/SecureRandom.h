// SecureRandom: unpredictable bytes and numbers from OpenSSL's RAND_bytes (IVs, UUIDs, nonces,
// the request clock values). Game randomness that needs no secrecy may use it too.
// A failure of the generator throws platform::Error named "CryptoError".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/codec/Bytes.h"

namespace platform {

class SecureRandom {
public:
    SecureRandom() = delete;

    static void fill(std::span<std::uint8_t> out);
    static Bytes bytes(std::size_t count);
    static std::uint32_t next32();
    static std::uint64_t next64();
    // Uniform over 0 .. bound - 1, without modulo bias; `bound` must be at least 1.
    static std::uint64_t below(std::uint64_t bound);
    // Uniform over [0, 1), in steps of 2^-53.
    static double unit();
};

}  // namespace platform
