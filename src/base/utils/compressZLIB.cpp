#include "utils/compressZLIB.h"

#include <algorithm>
#include <string_view>

#include "core/AppInfo.h"
#include "platform/codec/Zlib.h"

namespace rabbit {

platform::Bytes compressZLIB(platform::ByteView data) {
    const platform::Bytes stream = platform::Zlib::deflate(data, platform::Zlib::Format::Zlib);
    const std::string_view magic = AppInfo::SIGNATURE;
    // Sized once and filled, rather than grown by insert, which GCC 12 misreads at -O3.
    platform::Bytes out(magic.size() + stream.size());
    std::copy(magic.begin(), magic.end(), out.begin());
    std::copy(stream.begin(), stream.end(), out.begin() + static_cast<std::ptrdiff_t>(magic.size()));
    return out;
}

}  // namespace rabbit
