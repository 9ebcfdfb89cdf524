/*
 * Encodes text in the form style, with a space as "+", and mixes two hex cases: "a b/" gives
 * "a+b%2F", but "*" gives "%2a". The case matters wherever the result is compared or hashed as
 * text.
 */
#include "utils/fixedEncodeURIComponent.h"

#include <cctype>
#include <cstring>

namespace rabbit {

std::string fixedEncodeURIComponent(const std::string& text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::strchr("-_.~", c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else if (std::strchr("!'()*", c)) {
            // These five pass the standard encoding and are then escaped in lower-case hex.
            static const char* hex = "0123456789abcdef";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

}  // namespace rabbit
