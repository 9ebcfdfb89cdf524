// uncompressZLIB: the reading side of the local record container.
#pragma once

#include "platform/codec/Bytes.h"

namespace rabbit {

// Skips the first six bytes without looking at them (any magic is accepted) and inflates the rest
// as one zlib stream. Data shorter than six bytes, or a stream that does not inflate, throws
// platform::Error ("EOFError" or "DecodeError").
platform::Bytes uncompressZLIB(platform::ByteView bytes);

}  // namespace rabbit
