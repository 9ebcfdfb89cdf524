// decryptAsset: the asset cipher (AES-256-CBC with PKCS#7 padding over the whole file, no header)
// with the key and IV of the build settings ASSET_KEY and ASSET_IV.
#pragma once

#include <string>

#include "platform/codec/Bytes.h"

namespace rabbit {

// Deciphers the buffer in place and returns it. A buffer that is not a whole number of blocks or
// whose padding does not check out (a corrupt file, another key) throws a platform::Error named
// "CryptoError" whose message names the asset.
platform::Bytes& decryptAsset(platform::Bytes& buffer, const std::string& assetName = "asset");

// The inverse, for the tools and tests that make asset files.
platform::Bytes encryptAsset(platform::ByteView plain);

}  // namespace rabbit
