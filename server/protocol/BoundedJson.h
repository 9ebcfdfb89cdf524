// BoundedJson: reads request JSON with limits on its length and nesting depth checked before any
// recursive work, so a hostile body (a hundred thousand nested arrays) is refused instead of
// overflowing the stack in a later copy or dump of the parsed value.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rabbitserver {

class BoundedJson {
public:
    // The game's requests nest four levels at most (J, "player", a log entry, its values); the
    // margin is for what a later client may add, the bound for what the stack can take.
    static constexpr std::size_t MAX_DEPTH = 32;
    // The longest J the game sends is a play's log, a few kilobytes; a megabyte is far beyond it.
    static constexpr std::size_t MAX_TEXT_BYTES = std::size_t(1) << 20;

    // What a text beyond the limits raises.
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    BoundedJson() = delete;

    // The parsed text; throws Refused when it is longer or nests deeper than the limits, and
    // nlohmann's parse_error when it is no JSON.
    static nlohmann::json parse(std::string_view text, std::size_t maxDepth = MAX_DEPTH,
                                std::size_t maxBytes = MAX_TEXT_BYTES);
    // How deep the text's arrays and objects nest (0 for a scalar), counted without recursion and
    // without parsing; brackets inside strings do not count.
    static std::size_t depthOf(std::string_view text);
    // The same for a parsed value, walked with a stack of its own.
    static std::size_t depthOf(const nlohmann::json& value);
};

}  // namespace rabbitserver
