/*
 * Turns a body-cipher message back into text in stages: key, Base64, length check, decryption.
 * Faults in the message surface as "ParseError", while a bad key raises std::invalid_argument
 * before the message is looked at. bodyCipherKey keeps the last good key per thread and serves
 * encryptPostData too.
 */
#include "utils/decryptResponse.h"

#include <stdexcept>
#include <string>

#include "platform/codec/Base64.h"
#include "platform/crypto/Aes256Cbc.h"
#include "platform/runtime/Error.h"

namespace rabbit {

platform::Bytes bodyCipherKey(std::string_view secretKey) {
    // Every request and answer asks for it: decoded again only when the setting's text changes.
    thread_local std::string lastText;
    thread_local platform::Bytes lastKey;
    // An empty lastKey means nothing is cached yet; without that test an empty secretKey would
    // match the initial lastText.
    if (!lastKey.empty() && secretKey == lastText) return lastKey;
    platform::Bytes key;
    try {
        key = platform::Base64::decode(secretKey);
    } catch (const platform::Error&) {
        // An undecodable text becomes an empty key, so the size check below rejects it too.
        key.clear();
    }
    // Never quote the key in the message.
    if (key.size() != platform::Aes256Cbc::kKeySize)
        throw std::invalid_argument("[RemoteRequest] the body cipher key must be the Base64 text of 32 bytes");
    // Stored only after the size check, so a rejected key never replaces the cached one.
    lastText = std::string(secretKey);
    lastKey = key;
    return key;
}

std::string decryptResponse(std::string_view reponse, std::string_view secretKey) {
    const platform::Bytes key = bodyCipherKey(secretKey);
    platform::Bytes message;
    try {
        message = platform::Base64::decode(reponse);
    } catch (const platform::Error& e) {
        throw platform::Error::named("ParseError", "[RemoteRequest] the answer is not Base64 text: " + e.message());
    }
    constexpr std::size_t iv = platform::Aes256Cbc::kIvSize;
    // Padding makes even an empty text fill one block, so the shortest message is 16 + 16 = 32
    // bytes.
    if (message.size() < iv + platform::Aes256Cbc::kBlockSize)
        throw platform::Error::named("ParseError", "[RemoteRequest] the answer is too short to be a message");
    try {
        platform::Bytes body(message.begin() + iv, message.end());
        platform::Aes256Cbc::decryptInPlace(key, platform::ByteView(message.data(), iv), body);
        return platform::toString(body);
    } catch (const platform::Error& e) {
        throw platform::Error::named("ParseError", "[RemoteRequest] the answer does not decrypt: " + e.message());
    }
}

}  // namespace rabbit
