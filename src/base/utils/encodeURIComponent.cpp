/*
 * Escapes a text byte by byte, so a multi-byte UTF-8 character becomes several escapes;
 * encodeURIComponent is percentEncode with a fixed kept set.
 */
#include "utils/encodeURIComponent.h"

namespace rabbit {

std::string encodeURIComponent(const std::string& text) { return percentEncode(text, "-_.!~*'()"); }

std::string percentEncode(const std::string& text, std::string_view kept) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so bytes above 0x7F stay positive and index HEX within 0 to 15.
    for (unsigned char c : text) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || (c != 0 && kept.find(static_cast<char>(c)) != std::string_view::npos)) {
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
