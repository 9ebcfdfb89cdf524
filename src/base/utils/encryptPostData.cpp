/*
 * Encrypts under a new IV and joins IV and ciphertext into one Base64 text, the layout
 * decryptResponse takes apart.
 */
#include "utils/encryptPostData.h"

#include <algorithm>

#include "platform/codec/Base64.h"
#include "platform/crypto/Aes256Cbc.h"
#include "platform/crypto/SecureRandom.h"
#include "utils/decryptResponse.h"

namespace rabbit {

std::string encryptPostData(std::string_view text, std::string_view secretKey) {
    const platform::Bytes key = bodyCipherKey(secretKey);
    const platform::Bytes iv = platform::SecureRandom::bytes(platform::Aes256Cbc::kIvSize);
    const platform::Bytes cipher = platform::Aes256Cbc::encrypt(key, iv, platform::bytesOf(text));
    platform::Bytes message;
    // A 5-byte text pads to one 16-byte block, so the message has 32 bytes and its Base64 text 44
    // characters.
    message.reserve(iv.size() + cipher.size());
    message.insert(message.end(), iv.begin(), iv.end());
    message.insert(message.end(), cipher.begin(), cipher.end());
    return platform::Base64::encode(message);
}

}  // namespace rabbit
