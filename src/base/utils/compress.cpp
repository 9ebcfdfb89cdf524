/*
 * Packs in one expression; decompress() reverses it, so both must keep the Raw format and Base64.
 */
#include "utils/compress.h"

#include "platform/codec/Base64.h"
#include "platform/codec/Zlib.h"

namespace rabbit {

std::string compress(std::string_view text) {
    return platform::Base64::encode(platform::Zlib::deflate(platform::bytesOf(text), platform::Zlib::Format::Raw));
}

}  // namespace rabbit
