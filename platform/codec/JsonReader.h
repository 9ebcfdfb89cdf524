// JsonReader: reads JSON that comes from outside the program (a download, a stored record, a
// server's answer, the config file) with a bound on its nesting depth, checked on the text before
// any recursive work. The parse itself does not recurse, but copying, comparing or writing a
// parsed value again does, so a text nested ten thousand deep would overflow the stack later, far
// from where it was read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

class JsonReader {
public:
    // The game's documents nest a dozen levels at most (a level map's layers, a timeline's frames);
    // the bound is far above any of them and far below what the stack can take.
    static constexpr std::size_t MAX_DEPTH = 256;

    // What a text nested deeper than the bound raises. It is one of the JSON library's
    // exceptions, so a reader that already turns a parse fault into its own error does the same
    // for this one.
    class TooDeep : public nlohmann::json::exception {
    public:
        explicit TooDeep(const std::string& message) : nlohmann::json::exception(EXCEPTION_ID, message.c_str()) {}
        static constexpr int EXCEPTION_ID = 599;
    };

    JsonReader() = delete;

    // The parsed text; throws TooDeep when it nests deeper than maxDepth, and the library's
    // parse_error (or out_of_range for a number beyond a double) when it is no JSON.
    static nlohmann::json parse(std::string_view text, std::size_t maxDepth = MAX_DEPTH);
    // How deep the text's arrays and objects nest (0 for a scalar), counted without recursion and
    // without parsing; brackets inside strings do not count.
    static std::size_t depthOf(std::string_view text);
    // A text held in a string is a text, not a JSON string value.
    static std::size_t depthOf(const std::string& text) { return depthOf(std::string_view(text)); }
    // The same for a parsed value, walked with a stack of its own.
    static std::size_t depthOf(const nlohmann::json& value);
};

}  // namespace platform
