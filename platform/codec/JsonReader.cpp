/*
 * Measures how deep JSON nests, in raw text or in a parsed value, with loops instead of recursion;
 * parse uses the text count to turn input away before the library builds anything from it.
 */
#include "platform/codec/JsonReader.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

std::size_t JsonReader::depthOf(std::string_view text) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash shields just the one character after it, so an escaped quote does not
            // end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth 0 is skipped, since the unsigned count would wrap round.
            --depth;
        }
    }
    return deepest;
}

std::size_t JsonReader::depthOf(const nlohmann::json& value) {
    std::size_t deepest = 0;
    // Pairs a value with the number of containers around it: [[1]] is visited with 0, 1 and 2,
    // giving a depth of 2.
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [v, above] = pending.back();
        pending.pop_back();
        if (!v->is_structured()) continue;
        deepest = std::max(deepest, above + 1);
        for (const auto& child : *v) pending.emplace_back(&child, above + 1);
    }
    return deepest;
}

nlohmann::json JsonReader::parse(std::string_view text, std::size_t maxDepth) {
    if (depthOf(text) > maxDepth) throw TooDeep("the JSON text nests deeper than " + std::to_string(maxDepth) + " levels");
    return nlohmann::json::parse(text);
}

}  // namespace platform
