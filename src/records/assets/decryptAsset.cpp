#include "assets/decryptAsset.h"

#include "core/AppInfo.h"
#include "platform/codec/Hex.h"
#include "platform/crypto/Aes256Cbc.h"
#include "platform/runtime/Error.h"

namespace rabbit {

namespace {

struct Cipher {
    std::string keyText, ivText;
    platform::Bytes key;
    platform::Bytes iv;
};

// The key and IV as bytes, decoded again only when their settings' texts change (tests and the
// developer change them while a run goes on): beside a small asset the hex decoding was most of
// the work. One thread decodes assets; the cache is the thread's.
const Cipher& assetCipher() {
    thread_local Cipher c;
    std::string key = AppInfo::ASSET_KEY(), iv = AppInfo::ASSET_IV();
    if (key != c.keyText || iv != c.ivText || c.key.empty()) {
        Cipher fresh{key, iv, platform::Hex::decode(key), platform::Hex::decode(iv)};
        c = std::move(fresh);
    }
    return c;
}

}  // namespace

platform::Bytes& decryptAsset(platform::Bytes& buffer, const std::string& assetName) {
    const Cipher& c = assetCipher();
    try {
        platform::Aes256Cbc::decryptInPlace(c.key, c.iv, buffer);
    } catch (const platform::Error& e) {
        throw platform::Error::named("CryptoError", "[AssetProvider] " + assetName + " does not decipher: " + e.message());
    }
    return buffer;
}

platform::Bytes encryptAsset(platform::ByteView plain) {
    const Cipher& c = assetCipher();
    return platform::Aes256Cbc::encrypt(c.key, c.iv, plain);
}

}  // namespace rabbit
