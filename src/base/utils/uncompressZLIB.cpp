/*
 * Strips the signature's length from the front of a record and inflates what follows.
 */
#include "utils/uncompressZLIB.h"

#include <cstring>

#include "core/AppInfo.h"
#include "platform/codec/Zlib.h"
#include "platform/runtime/Error.h"

namespace rabbit {

platform::Bytes uncompressZLIB(platform::ByteView bytes) {
    const std::size_t magic = std::strlen(AppInfo::SIGNATURE);
    // Checked before the cut below, because a subspan that starts past the end is undefined. A
    // record of exactly the signature's length passes with an empty stream.
    if (bytes.size() < magic)
        throw platform::Error::named("EOFError", "[LocalRequest] the record is shorter than its signature");
    return platform::Zlib::inflate(bytes.subspan(magic), platform::Zlib::Format::Zlib);
}

}  // namespace rabbit
