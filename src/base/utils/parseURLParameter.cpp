/*
 * Drops the fragment, takes what follows the first "?" and walks the pieces between "&" signs,
 * keeping duplicates and empty pieces as entries of their own.
 */
#include "utils/parseURLParameter.h"

#include "platform/runtime/Error.h"

namespace rabbit {

std::vector<URLParameter> parseURLParameter(const std::string& link) {
    std::vector<URLParameter> out;
    if (link.find('?') == std::string::npos) return out;
    // Without a "#" rfind gives npos and the whole link is kept.
    std::string cut = link.substr(0, link.rfind('#'));
    std::size_t q = cut.find('?');
    if (q == std::string::npos) return out;  // the only "?" stood in the fragment
    std::string query = cut.substr(q + 1);
    std::size_t start = 0;
    // Runs at least once, so a link ending in "?" yields one entry with an empty key and no value.
    for (;;) {
        std::size_t amp = query.find('&', start);
        std::string piece = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        std::size_t eq = piece.find('=');
        if (eq == std::string::npos) {
            out.push_back({piece, std::nullopt});
        } else {
            if (piece.find('=', eq + 1) != std::string::npos) throw platform::Error("Invalid value : multiple '=' ");
            // "a=" gives an empty value, which differs from the nullopt of a plain "a".
            out.push_back({piece.substr(0, eq), piece.substr(eq + 1)});
        }
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return out;
}

}  // namespace rabbit
