// Aes256Cbc: AES-256 in CBC mode with PKCS#7 padding, over OpenSSL's EVP interface.
//
// Every failure (a key that is not 32 bytes, an IV that is not 16 bytes, a ciphertext that is not a
// whole number of blocks, padding that does not check out) throws platform::Error named
// "CryptoError". Padding is verified completely on decryption; note that a wrong key or IV is only
// noticed through the padding check, and then only most of the time: callers that must tell a
// wrong key from a right one authenticate the data as well (see EncryptedLocalStore).
#pragma once

#include <cstddef>

#include "platform/codec/Bytes.h"

namespace platform {

class Aes256Cbc {
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kIvSize = 16;
    static constexpr std::size_t kBlockSize = 16;

    Aes256Cbc() = delete;

    // The padded ciphertext: always a whole number of blocks, a whole extra block when the plain
    // text already is one.
    static Bytes encrypt(ByteView key, ByteView iv, ByteView plain);
    // The plain text with the padding checked and removed.
    static Bytes decrypt(ByteView key, ByteView iv, ByteView cipher);
    // The same as decrypt, in the caller's buffer (large assets: no second copy). On failure the
    // buffer's content is unspecified.
    static void decryptInPlace(ByteView key, ByteView iv, Bytes& data);

    // The length of the ciphertext of a plain text of `plainSize` bytes.
    static constexpr std::size_t cipherSize(std::size_t plainSize) {
        return (plainSize / kBlockSize + 1) * kBlockSize;
    }
};

}  // namespace platform
