// compressZLIB: the writing side of the local record container: the six magic bytes "DAT_ZM",
// then the data as one zlib stream.
#pragma once

#include "platform/codec/Bytes.h"

namespace rabbit {

// A new buffer with the magic and the zlib-compressed data; the input is not changed.
platform::Bytes compressZLIB(platform::ByteView data);

}  // namespace rabbit
