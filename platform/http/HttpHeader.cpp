/*
 * Finds a header by name in a list, ignoring letter case, and copies out the first match's value.
 */
#include "platform/http/HttpHeader.h"

#include <algorithm>
#include <cctype>

namespace platform {

std::optional<std::string> findHttpHeader(const std::vector<HttpHeader>& headers, std::string_view name) {
    auto sameName = [&](const HttpHeader& h) {
        // The sizes must agree first: std::equal reads as many characters of name as h.name holds.
        return h.name.size() == name.size() &&
               std::equal(h.name.begin(), h.name.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    auto it = std::find_if(headers.begin(), headers.end(), sameName);
    if (it == headers.end()) return std::nullopt;
    return it->value;
}

}  // namespace platform
