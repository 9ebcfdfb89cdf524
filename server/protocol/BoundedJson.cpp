#include "server/protocol/BoundedJson.h"

#include <string>

#include "platform/codec/JsonReader.h"

namespace rabbitserver {

// The depth is counted as the game's own readers count it: one walk over the text or the value,
// shared with them.
std::size_t BoundedJson::depthOf(std::string_view text) { return platform::JsonReader::depthOf(text); }

std::size_t BoundedJson::depthOf(const nlohmann::json& value) { return platform::JsonReader::depthOf(value); }

nlohmann::json BoundedJson::parse(std::string_view text, std::size_t maxDepth, std::size_t maxBytes) {
    if (text.size() > maxBytes)
        throw Refused("the JSON text is " + std::to_string(text.size()) + " bytes, more than " + std::to_string(maxBytes));
    if (depthOf(text) > maxDepth)
        throw Refused("the JSON text nests deeper than " + std::to_string(maxDepth) + " levels");
    return nlohmann::json::parse(text);
}

}  // namespace rabbitserver
