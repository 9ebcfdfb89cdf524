/*
 * Turns each byte into two hexadecimal characters and back; decoding and the digit test share one
 * character lookup, so they accept the same characters.
 */
#include "platform/codec/Hex.h"

#include "platform/runtime/Error.h"

namespace platform {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

// Gives 0 to 15, or -1 for a character that is no digit; callers test for the negative.
int value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool Hex::isDigit(char c) { return value(c) >= 0; }

std::string Hex::encode(ByteView bytes) {
    std::string out(bytes.size() * 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return out;
}

Bytes Hex::decode(std::string_view text) {
    if (text.size() % 2 != 0)
        throw Error::named("DecodeError", "hex text has an odd length (" + std::to_string(text.size()) + ")");
    Bytes out(text.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = value(text[2 * i]);
        const int lo = value(text[2 * i + 1]);
        // For "0g" only lo is negative, so the message names offset 1; when both are bad, it names
        // the first.
        if (hi < 0 || lo < 0)
            throw Error::named("DecodeError", "hex text has a non-hex character at offset " +
                                                  std::to_string(2 * i + (hi < 0 ? 0 : 1)));
        // The shift binds tighter than the |, so "4f" gives 64 | 15 = 79.
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return out;
}

}  // namespace platform
