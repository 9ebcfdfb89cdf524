#include "platform/crypto/SecureRandom.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/crypto/CryptoError.h"

namespace platform {
namespace {

template <typename T>
T draw() {
    std::uint8_t b[sizeof(T)];
    SecureRandom::fill(b);
    T v;
    std::memcpy(&v, b, sizeof v);
    return v;
}

}  // namespace

void SecureRandom::fill(std::span<std::uint8_t> out) {
    for (std::size_t done = 0; done < out.size();) {
        const std::size_t piece = std::min<std::size_t>(out.size() - done, INT_MAX);
        if (RAND_bytes(out.data() + done, static_cast<int>(piece)) != 1)
            CryptoError::raise("the random generator failed");
        done += piece;
    }
}

Bytes SecureRandom::bytes(std::size_t count) {
    Bytes out(count);
    fill(out);
    return out;
}

std::uint32_t SecureRandom::next32() { return draw<std::uint32_t>(); }

std::uint64_t SecureRandom::next64() { return draw<std::uint64_t>(); }

std::uint64_t SecureRandom::below(std::uint64_t bound) {
    if (bound == 0) throw Error::named("CryptoError", "SecureRandom::below needs a bound of at least 1");
    // Draws that fall in the incomplete top stretch are thrown away, so every residue is equally
    // likely; fewer than half the draws are ever rejected.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    for (;;) {
        const std::uint64_t v = next64();
        if (v < limit) return v % bound;
    }
}

double SecureRandom::unit() { return static_cast<double>(next64() >> 11) * 0x1.0p-53; }

}  // namespace platform
