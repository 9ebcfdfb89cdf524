/*
 * Builds random identifiers and checks the text form of given ones; both walk the same 36
 * positions and take the hyphen places from one table.
 */
#include "platform/crypto/Uuid.h"

#include <array>
#include <cstdint>

#include "platform/codec/Hex.h"
#include "platform/crypto/SecureRandom.h"

namespace platform {
namespace {

constexpr std::array<std::size_t, 4> kHyphens = {8, 13, 18, 23};
constexpr std::size_t kTextSize = 36;

bool isHyphenPosition(std::size_t i) {
    for (std::size_t h : kHyphens)
        if (h == i) return true;
    return false;
}

}  // namespace

std::string Uuid::v4() {
    std::array<std::uint8_t, 16> b{};
    SecureRandom::fill(b);
    // The low four bits stay random: 0xB7 becomes 0x47, so the third group starts with 4.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    const std::string hex = Hex::encode(b);
    std::string out;
    out.reserve(kTextSize);
    // h moves only where a digit is written: 36 positions less 4 hyphens use up the 32 digits of
    // 16 bytes.
    for (std::size_t i = 0, h = 0; i < kTextSize; ++i) out += isHyphenPosition(i) ? '-' : hex[h++];
    return out;
}

bool Uuid::isWellFormed(std::string_view text) {
    if (text.size() != kTextSize) return false;
    for (std::size_t i = 0; i < kTextSize; ++i) {
        const char c = text[i];
        if (isHyphenPosition(i)) {
            if (c != '-') return false;
        } else if (!Hex::isDigit(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
