// HmacSha1: HMAC over SHA-1 (RFC 2104), for request signing and file integrity.
#pragma once

#include "platform/codec/Bytes.h"
#include "platform/crypto/Sha1.h"

namespace platform {

class HmacSha1 {
public:
    HmacSha1() = delete;

    // The 20-byte MAC of `data` under `key` (a key of any length, empty included).
    static Sha1::Digest mac(ByteView key, ByteView data);
    // Whether `expected` is the MAC of `data`, compared in constant time.
    static bool verify(ByteView key, ByteView data, ByteView expected);
};

}  // namespace platform
