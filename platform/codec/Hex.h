// Hex: bytes as hexadecimal text, lower case out, either case in.
#pragma once

#include <string>
#include <string_view>

#include "platform/codec/Bytes.h"

namespace platform {

class Hex {
public:
    Hex() = delete;

    static std::string encode(ByteView bytes);
    // Throws platform::Error named "DecodeError" on an odd length or a character that is not a
    // hexadecimal digit (no blanks, no "0x").
    static Bytes decode(std::string_view text);
    static bool isDigit(char c);
};

}  // namespace platform
