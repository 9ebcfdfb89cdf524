/*
 * Undoes compress() in reverse order; the Raw format must match the packing side.
 */
#include "utils/decompress.h"

#include "platform/codec/Base64.h"
#include "platform/codec/Zlib.h"

namespace rabbit {

std::string decompress(std::string_view text) {
    return platform::toString(platform::Zlib::inflate(platform::Base64::decode(text), platform::Zlib::Format::Raw));
}

}  // namespace rabbit
