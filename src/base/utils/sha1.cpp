/*
 * Answers null and empty texts itself and passes the rest to the platform's digest.
 */
#include "utils/sha1.h"

#include "platform/crypto/Sha1.h"

namespace rabbit {

std::optional<std::string> sha1(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return platform::Sha1::hexDigest(std::string_view(*text));
}

}  // namespace rabbit
