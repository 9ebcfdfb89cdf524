/*
 * Finds where the trailing digits begin, copies what stands before them unchanged, then adds the
 * digits one by one with splitters between groups.
 */
#include "utils/numberFormat.h"

#include <cctype>

namespace rabbit {

std::string numberFormat(const std::string& value, const std::string& splitter) {
    std::size_t start = value.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(value[start - 1]))) --start;
    std::string out = value.substr(0, start);
    for (std::size_t i = start; i < value.size(); ++i) {
        out += value[i];
        std::size_t following = value.size() - i - 1;
        // In "1234567" six digits follow the 1 and three follow the 4, so both get a splitter; the
        // last digit gets none.
        if (following > 0 && following % 3 == 0) out += splitter;
    }
    return out;
}

std::string numberFormat(const std::optional<std::string>& value, const std::string& splitter) {
    return value ? numberFormat(*value, splitter) : std::string("null");
}

}  // namespace rabbit
