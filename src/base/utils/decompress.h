// decompress: unpacks a text packed by the game server or by compress(): Base64, raw inflation,
// UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace rabbit {

// Throws platform::Error ("DecodeError") when the text is not Base64 of a raw DEFLATE stream.
std::string decompress(std::string_view text);

}  // namespace rabbit
