/*
 * Hashes a text with SHA-1 and writes the digest as 40 lower-case hex digits.
 */
#include "utils/sha1.h"

#include <openssl/sha.h>

namespace rabbit {

std::optional<std::string> sha1(const std::optional<std::string>& text) {
    // An empty text counts as missing and gets no digest.
    if (!text || text->empty()) return std::nullopt;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text->data()), text->size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

}  // namespace rabbit
