/*
 * Percent-encodes text byte by byte, so a character of several UTF-8 bytes becomes several
 * escapes: "é" is C3 A9 and comes out as "%C3%A9".
 */
#include "utils/encodeURIComponent.h"

#include <string_view>

namespace rabbit {

namespace {

bool unreserved(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string encodeURIComponent(const std::string& text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Reading the bytes as unsigned keeps c >> 4 within 0 to 15 for bytes above 127; a negative
    // value would index outside HEX.
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

}  // namespace rabbit
