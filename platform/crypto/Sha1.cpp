#include "platform/crypto/Sha1.h"

#include <openssl/evp.h>

#include "platform/codec/Hex.h"
#include "platform/crypto/CryptoError.h"

namespace platform {

Sha1::Digest Sha1::digest(ByteView data) {
    // Fetched once: an implicit fetch on every call costs more than hashing a short text.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    if (!md) CryptoError::raise("SHA-1 is not available");
    Digest out{};
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr) != 1 || size != kDigestSize)
        CryptoError::raise("SHA-1 failed");
    return out;
}

std::string Sha1::hexDigest(ByteView data) { return Hex::encode(digest(data)); }

}  // namespace platform
