// RemoteRequest: the one channel between the game and its game server. Static operations only,
// no state between calls: each call builds its request, sends it, and settles its own promise on
// a later turn. Every answer is a JSON object that arrives in the body cipher.
//
// A non-zero result code is not a failure of the channel: the promise resolves with the answer and
// the caller decides. The channel rejects only when no trustworthy answer exists:
//   - "IOError": the transport failed (its message and id), the answer's HTTP status was not 2xx
//     (the status as id), or no answer came within REQUEST_TIMEOUT_MS (id 28);
//   - "SecurityError": the TLS peer was refused (its message and id);
//   - "ParseError": the body does not decrypt or is not a JSON object;
//   - the locale text "response_hash_not_match", code 0: a signed answer whose hash does not match.
// It never retries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/http/HttpRequest.h"
#include "platform/runtime/Promise.h"

namespace platform {
class HttpClient;
}

namespace rabbit {

class RemoteRequest {
public:
    RemoteRequest() = delete;

    using Text = std::optional<std::string>;

    // The server gives no time-out of its own; a request that has not been answered in full by
    // then fails like a broken connection, so no flow waits for ever.
    static constexpr double REQUEST_TIMEOUT_MS = 30000;
    static constexpr const char* ENCRYPTION_MODE = "1";
    static constexpr const char* HASH_NOT_MATCH_LABEL = "response_hash_not_match";
    static constexpr const char* PARSE_ERROR = "ParseError";

    // The HTTP client every call goes through (the application's, or a test's); not owned. Calls
    // made while none is set throw std::logic_error.
    static void setHttpClient(platform::HttpClient* client);
    static platform::HttpClient* httpClient();

    // The signed call. `url` is an endpoint's full address; `uuid`, `userID`, `system` and
    // `tree_rev` are the player's; `data` (none: an empty object) receives the six envelope
    // members, replacing members of the same names, and holds them afterwards. Resolves with the
    // parsed answer, whatever its result code.
    static platform::Promise<nlohmann::json> requestAPI(const std::string& url, const Text& uuid, const Text& userID,
                                                        const Text& system, std::int32_t tree_rev,
                                                        nlohmann::json* data = nullptr);

    // How the signed call reads its decrypted answer text: a JSON object ("ParseError" otherwise)
    // whose hash matches, unless its result code is one the server cannot sign.
    static nlohmann::json checkSignedAnswer(const std::string& text, const std::string& url, const Text& uuid,
                                            const Text& userID);

    // The unsigned call: "api", "resource" and "version", then every member of `data` as a form
    // field (a text as it is, a null member left out, anything else as its JSON text). Resolves
    // with the parsed answer; its hash is not checked. Cancelling `owner` drops the request (as load).
    static platform::Promise<nlohmann::json> getAPI(const std::string& url, const nlohmann::json& data = nullptr,
                                                    const platform::CancelToken& owner = {});

    // The transport under both: sends the request exactly as built and resolves with the body
    // (text or binary alike), passed through decryptResponse when `encrypt` is set. Cancelling
    // `owner` drops the request; the promise then rejects as cancelled ("AbortError").
    static platform::Promise<std::string> load(const platform::HttpRequest& request, bool encrypt = true,
                                               const platform::CancelToken& owner = {});

    // Reports an uncaught error to the server; the reporters neither wait for nor read the answer.
    static platform::Promise<nlohmann::json> errorReport(const Text& uuid, const Text& userID,
                                                         const std::string& description, const std::string& play_data,
                                                         int errorCode);

    // The per-cent escaping of the error report's texts: every byte of the UTF-8 text other than
    // the ASCII letters and digits and "@*_+-./" becomes "%" and two upper-case hex digits.
    static std::string escape(const std::string& text);

    // The envelope's six members written into `data` (an object, or null which becomes one).
    static void writeEnvelope(nlohmann::json& data, const Text& userID, const Text& system, std::int32_t tree_rev);

    // The address as the traces show it: with the API base address cut off when it holds it.
    static std::string traceAddress(const std::string& url);
};

}  // namespace rabbit
