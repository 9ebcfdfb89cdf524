/*
 * Builds the text that ties a request or an answer to one device, address and user, and reduces it
 * to a SHA-1 digest. Requests, client times and answers all pass through hashText, so they differ
 * only in the middle part. An answer takes one step more: answerHashSource first puts the shared
 * key where the received hash stood, and answerPasses then compares the resulting digest with the
 * one in the parsed answer. Nothing is kept between calls.
 */
#include "net/RequestHash.h"

#include "platform/codec/Bytes.h"
#include "platform/crypto/ConstantTime.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/crypto/Sha1.h"

namespace rabbit {

namespace {

// The opening quote of the value belongs to the pattern, so a number or null after the colon is
// not matched.
constexpr std::string_view HASH_MEMBER = "\"hash_code\":\"";

// Line terminators end the run that the answer's hash value may take.
bool endsLine(char c) { return c == '\n' || c == '\r'; }

}  // namespace

std::string RequestHash::hashText(const Text& uuid, std::string_view url, std::string_view middle,
                                  const Text& userID) {
    std::string text;
    // The 96 spare bytes are for the ids and the three separators; longer ids only make the string
    // grow.
    text.reserve(url.size() + middle.size() + 96);
    text += uuid ? *uuid : NULL_TEXT;
    text += '+';
    text += url;
    text += '?';
    text += middle;
    text += '&';
    text += userID ? *userID : NULL_TEXT;
    return text;
}

std::string RequestHash::requestHash(const Text& uuid, std::string_view url, std::string_view json,
                                     const Text& userID) {
    return platform::Sha1::hexDigest(hashText(uuid, url, json, userID));
}

std::string RequestHash::clientTimeHash(const Text& uuid, std::string_view url, std::string_view clientTime,
                                        const Text& userID) {
    return platform::Sha1::hexDigest(hashText(uuid, url, clientTime, userID));
}

std::string RequestHash::answerHashSource(std::string_view answer, std::string_view sharedKey) {
    // An unterminated match is skipped, and the search resumes one character after its start.
    for (std::size_t at = answer.find(HASH_MEMBER); at != std::string_view::npos;
         at = answer.find(HASH_MEMBER, at + 1)) {
        const std::size_t value = at + HASH_MEMBER.size();
        std::size_t end = value;
        while (end < answer.size() && answer[end] != '"' && !endsLine(answer[end])) ++end;
        // No closing quote on this line: this occurrence does not count, look further on.
        if (end == answer.size() || answer[end] != '"') continue;
        // With key K, {"hash_code":"ab"} has its match at 1, value at 14 and end at 16, and
        // becomes {"hash_code":"K"}. Both quotes stay, and an empty value works too.
        std::string out;
        out.reserve(answer.size() + sharedKey.size());
        out.append(answer.substr(0, value));
        out.append(sharedKey);
        out.append(answer.substr(end));
        return out;
    }
    return std::string(answer);
}

std::string RequestHash::answerHash(const Text& uuid, std::string_view url, std::string_view answer,
                                    std::string_view sharedKey, const Text& userID) {
    return platform::Sha1::hexDigest(hashText(uuid, url, answerHashSource(answer, sharedKey), userID));
}

bool RequestHash::answerPasses(const nlohmann::json& answer, std::string_view expected) {
    if (!answer.is_object()) return false;
    auto it = answer.find("hash_code");
    if (it == answer.end() || !it->is_string()) return false;
    // get_ref throws on another type, so the string test above must come first.
    const std::string& received = it->get_ref<const std::string&>();
    return platform::ConstantTime::equals(platform::bytesOf(received), platform::bytesOf(expected));
}

std::string RequestHash::drawClientTime() {
    return std::to_string(platform::SecureRandom::below(CLIENT_TIME_BOUND));
}

}  // namespace rabbit
