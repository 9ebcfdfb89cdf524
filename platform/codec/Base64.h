// Base64: the standard alphabet (A-Z, a-z, 0-9, '+', '/') with '=' padding and no line breaks
// (RFC 4648, section 4), over OpenSSL's EVP block coder.
#pragma once

#include <string>
#include <string_view>

#include "platform/codec/Bytes.h"

namespace platform {

class Base64 {
public:
    Base64() = delete;

    static std::string encode(ByteView bytes);
    // Strict: the length must be a multiple of 4, every character from the alphabet, '=' only as
    // the last one or two characters. Anything else (blanks and line breaks included, the URL-safe
    // alphabet, missing padding from a truncated text) throws platform::Error named "DecodeError".
    // Unused low bits of the last character are ignored, as most encoders leave them zero anyway.
    static Bytes decode(std::string_view text);
    // The number of bytes that a text of `size` characters decodes to at most.
    static constexpr std::size_t decodedSizeBound(std::size_t size) { return size / 4 * 3; }
};

}  // namespace platform
