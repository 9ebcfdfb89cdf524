// parseURLParameter: the query parameters of a link, in order, neither decoded nor checked.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rabbit {

struct URLParameter {
    std::string key;
    std::optional<std::string> value;  // nullopt for a piece without "="
    bool operator==(const URLParameter&) const = default;
};

// The part after the first "?" up to the last "#", split at "&" and each piece at "="; a piece
// with more than one "=" throws a platform::Error "Invalid value : multiple '=' ".
std::vector<URLParameter> parseURLParameter(const std::string& link);

}  // namespace rabbit
