// RequestHash: the SHA-1 hashes that bind requests and answers of the game server to the device
// and the user. Every hash is taken over one text,
//     device UUID + "+" + endpoint address + "?" + middle + "&" + user id,
// where a missing UUID or user id is written "null", and given as 40 lower-case hex digits. The
// middle part is the request's JSON text (request hash), the answer text with its hash value
// replaced by the shared key (answer hash), or the client time (the unsigned calls' proof).
// Texts are hashed as their UTF-8 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rabbit {

class RequestHash {
public:
    RequestHash() = delete;

    using Text = std::optional<std::string>;

    static constexpr const char* NULL_TEXT = "null";
    // client_time is drawn from 0 up to, not including, this bound.
    static constexpr unsigned CLIENT_TIME_BOUND = 16777215;

    // The text that is hashed.
    static std::string hashText(const Text& uuid, std::string_view url, std::string_view middle, const Text& userID);

    static std::string requestHash(const Text& uuid, std::string_view url, std::string_view json, const Text& userID);
    static std::string clientTimeHash(const Text& uuid, std::string_view url, std::string_view clientTime,
                                      const Text& userID);

    // The answer text with the value of its first `"hash_code":"` member (the shortest run up to
    // the next double quote on the same line) replaced by `sharedKey`; unchanged when it has none.
    // Blanks around the colon do not match, and only the first occurrence is replaced.
    static std::string answerHashSource(std::string_view answer, std::string_view sharedKey);
    static std::string answerHash(const Text& uuid, std::string_view url, std::string_view answer,
                                  std::string_view sharedKey, const Text& userID);
    // Whether the parsed answer's "hash_code" is a text equal to `expected`, byte for byte
    // (case-sensitive), compared in constant time; a missing or non-text member never passes.
    static bool answerPasses(const nlohmann::json& answer, std::string_view expected);

    // A fresh client_time from the secure generator, in decimal without leading zeros.
    static std::string drawClientTime();
};

}  // namespace rabbit
