#include "assets/decryptAsset.h"

#include "core/AppInfo.h"
#include "platform/codec/Hex.h"
#include "platform/crypto/Aes256Cbc.h"
#include "platform/runtime/Error.h"

namespace rabbit {

namespace {

struct Cipher {
    platform::Bytes key;
    platform::Bytes iv;
};

// The settings are read on every call (tests change them); decoding 96 hex digits is nothing
// beside the cipher.
Cipher assetCipher() { return {platform::Hex::decode(AppInfo::ASSET_KEY()), platform::Hex::decode(AppInfo::ASSET_IV())}; }

}  // namespace

platform::Bytes& decryptAsset(platform::Bytes& buffer, const std::string& assetName) {
    Cipher c = assetCipher();
    try {
        platform::Aes256Cbc::decryptInPlace(c.key, c.iv, buffer);
    } catch (const platform::Error& e) {
        throw platform::Error::named("CryptoError", "[AssetProvider] " + assetName + " does not decipher: " + e.message());
    }
    return buffer;
}

platform::Bytes encryptAsset(platform::ByteView plain) {
    Cipher c = assetCipher();
    return platform::Aes256Cbc::encrypt(c.key, c.iv, plain);
}

}  // namespace rabbit
