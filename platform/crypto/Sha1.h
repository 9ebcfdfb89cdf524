// Sha1: the SHA-1 digest (request and answer hashes, HMAC), over OpenSSL's EVP interface.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codec/Bytes.h"

namespace platform {

class Sha1 {
public:
    static constexpr std::size_t kDigestSize = 20;
    using Digest = std::array<std::uint8_t, kDigestSize>;

    Sha1() = delete;

    static Digest digest(ByteView data);
    // The digest as 40 lower-case hexadecimal digits.
    static std::string hexDigest(ByteView data);
    static std::string hexDigest(std::string_view text) { return hexDigest(bytesOf(text)); }
};

}  // namespace platform
