/*
 * Computes the MAC with OpenSSL's one-shot HMAC call; verify recomputes it from the key and data
 * and compares the two digests.
 */
#include "platform/crypto/HmacSha1.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <climits>

#include "platform/crypto/ConstantTime.h"
#include "platform/crypto/CryptoError.h"

namespace platform {

Sha1::Digest HmacSha1::mac(ByteView key, ByteView data) {
    // HMAC() takes the key length as an int, so a longer key would not survive the cast below.
    if (key.size() > INT_MAX) CryptoError::raise("HMAC key too long");
    Sha1::Digest out{};
    unsigned int size = 0;
    // HMAC() rejects a null key pointer even for an empty key.
    static const unsigned char kEmpty = 0;
    const unsigned char* k = key.empty() ? &kEmpty : key.data();
    if (!HMAC(EVP_sha1(), k, static_cast<int>(key.size()), data.data(), data.size(), out.data(), &size) ||
        size != Sha1::kDigestSize)
        CryptoError::raise("HMAC-SHA1 failed");
    return out;
}

bool HmacSha1::verify(ByteView key, ByteView data, ByteView expected) {
    const Sha1::Digest actual = mac(key, data);
    // An expected value that is not 20 bytes long gives false, not an error.
    return ConstantTime::equals(actual, expected);
}

}  // namespace platform
