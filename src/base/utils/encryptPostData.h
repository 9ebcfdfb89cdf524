// encryptPostData: the body cipher of the game server's requests and answers, encrypting side.
#pragma once

#include <string>
#include <string_view>

namespace rabbit {

// The UTF-8 bytes of `text`, padded by PKCS#7 and encrypted with AES-256-CBC under the key that
// the Base64 text `secretKey` decodes to (32 bytes) and a fresh random IV; returns the IV followed
// by the ciphertext as standard Base64. Encrypting the same text twice gives two different texts.
// A key that is not the Base64 text of 32 bytes throws.
std::string encryptPostData(std::string_view text, std::string_view secretKey);

}  // namespace rabbit
