// decryptResponse: the body cipher of the game server's requests and answers, decrypting side.
#pragma once

#include <string>
#include <string_view>

#include "platform/codec/Bytes.h"

namespace rabbit {

// The plain text of a body-cipher message: Base64 decoding, the first 16 bytes are the IV, the
// rest is AES-256-CBC under the key `secretKey` decodes to, the PKCS#7 padding is checked and
// removed. A text that is not such a message throws platform::Error named "ParseError".
std::string decryptResponse(std::string_view reponse, std::string_view secretKey);

// The 32 bytes of the body-cipher key from its Base64 text; anything else throws.
platform::Bytes bodyCipherKey(std::string_view secretKey);

}  // namespace rabbit
