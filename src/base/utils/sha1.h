// sha1: the SHA-1 digest of a text as 40 lower-case hexadecimal digits; null for a null or empty
// text. Texts beyond ASCII are digested as their UTF-8 bytes.
#pragma once

#include <optional>
#include <string>

namespace rabbit {

std::optional<std::string> sha1(const std::optional<std::string>& text);

}  // namespace rabbit
