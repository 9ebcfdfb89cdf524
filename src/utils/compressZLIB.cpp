/*
 * Deflates the data into a zlib stream and puts the app signature in front, so a reader has to
 * step over those bytes before inflating.
 */
#include "utils/compressZLIB.h"

#include <cstring>

#include "core/AppInfo.h"
#include "platform/codec/Zlib.h"

namespace rabbit {

platform::Bytes compressZLIB(platform::ByteView data) {
    const platform::Bytes stream = platform::Zlib::deflate(data, platform::Zlib::Format::Zlib);
    const std::size_t magic = std::strlen(AppInfo::SIGNATURE);
    platform::Bytes out;
    out.reserve(magic + stream.size());
    out.insert(out.end(), AppInfo::SIGNATURE, AppInfo::SIGNATURE + magic);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

}  // namespace rabbit
