// ConstantTime: comparison of secrets (digests, MACs) whose time does not depend on where they differ.
#pragma once

#include "platform/codec/Bytes.h"

namespace platform {

class ConstantTime {
public:
    ConstantTime() = delete;

    // True when both hold the same bytes. The lengths are not secret: views of different lengths
    // compare unequal at once.
    static bool equals(ByteView a, ByteView b);
};

}  // namespace platform
