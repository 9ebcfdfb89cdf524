// Bytes: the byte buffer and read-only byte view that the codecs, ciphers and file helpers pass.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Bytes = std::vector<std::uint8_t>;
// A view of bytes owned elsewhere; a Bytes, a std::array<uint8_t, N> or bytesOf(text) converts to it.
using ByteView = std::span<const std::uint8_t>;

// The bytes of a text (UTF-8 or binary), without copying.
inline ByteView bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The bytes read as a text (no check of the encoding).
inline std::string toString(ByteView bytes) { return std::string(bytes.begin(), bytes.end()); }
// The same without copying: a view that lives as long as the bytes.
inline std::string_view textOf(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

}  // namespace platform
