// compress: packs a text for the game server (long id lists): raw DEFLATE, then standard Base64.
#pragma once

#include <string>
#include <string_view>

namespace rabbit {

// The Base64 text of the raw-deflated UTF-8 bytes of `text`.
std::string compress(std::string_view text);

}  // namespace rabbit
