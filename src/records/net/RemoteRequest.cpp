/*
 * Sends the game server's calls and turns the encrypted answers into JSON objects. requestAPI() is
 * the signed path: it writes the envelope into the data, hashes and encrypts the JSON, and checks
 * the answer's hash before handing it on. getAPI() is the plain path: it sends form fields and
 * only parses and traces the answer, and errorReport() builds on it. Both go through load(), which
 * needs the run's HTTP client to be set beforehand, decrypts the body and brings transport
 * failures under common error names.
 */
#include "net/RemoteRequest.h"

#include <algorithm>
#include <stdexcept>

#include "core/AppInfo.h"
#include "core/Terminal.h"
#include "locales/Locales.h"
#include "net/RequestHash.h"
#include "net/ResultCode.h"
#include "net/RunHttpClients.h"
#include "net/URLDefines.h"
#include "platform/codec/JsonReader.h"
#include "platform/crypto/Uuid.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/Log.h"
#include "utils/decryptResponse.h"
#include "utils/encodeURIComponent.h"
#include "utils/encryptPostData.h"

namespace rabbit {

namespace {

// The header and the hash need some text even without a value, so an absent one is sent as the
// fixed null text.
std::string orNull(const RemoteRequest::Text& t) { return t ? *t : RequestHash::NULL_TEXT; }

platform::Error parseError(const std::string& message) {
    return platform::Error::named(RemoteRequest::PARSE_ERROR, "[RemoteRequest] " + message);
}

// The answer's result code as the checks read it: a missing member counts as 0; a member that is
// not a whole number within an int is no exempt code, so such an answer is verified.
int resultCode(const nlohmann::json& answer) {
    if (!answer.contains("result_code")) return ResultCode::OK;
    return ResultCode::of(answer).value_or(-1);
}

void traceResult(const nlohmann::json& answer) {
    // A missing code reads as 0 here, so such an answer leaves no trace.
    if (resultCode(answer) == ResultCode::OK) return;
    auto it = answer.find("result_message");
    // A message that is not text is logged as its JSON, and a missing one leaves only the prefix.
    const std::string message = it != answer.end() && it->is_string() ? it->get<std::string>()
                                : it != answer.end()                  ? it->dump()
                                                                      : "";
    platform::Log::warning("[RemoteRequest] " + message);
}

// Text is taken as it is because dump() would put quotes around it; 5 becomes "5", and an object
// becomes its JSON text.
std::string formValue(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// The decrypted answer as a JSON object.
nlohmann::json parseObject(const std::string& text) {
    nlohmann::json answer;
    try {
        answer = platform::JsonReader::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw parseError(std::string("the answer is not JSON: ") + e.what());
    }
    // Checked here because the callers look members up by name, which needs an object: valid JSON
    // such as [1] or null is refused as a parse error too.
    if (!answer.is_object()) throw parseError("the answer is not a JSON object");
    return answer;
}

platform::Error hashNotMatch() {
    // The locale document is loaded before any signed call; should it not be, the label itself
    // still tells the failure apart from every other.
    const std::string text = Locales::loaded() ? Locales::text(RemoteRequest::HASH_NOT_MATCH_LABEL) : "";
    return platform::Error(text.empty() ? RemoteRequest::HASH_NOT_MATCH_LABEL : text, 0);
}

}  // namespace

void RemoteRequest::setHttpClient(platform::HttpClient* c) { RunHttpClients::current().setGameServerClient(c); }

// The client is kept per run and may be null until one is set; load() refuses to send in that
// case.
platform::HttpClient* RemoteRequest::httpClient() { return RunHttpClients::current().gameServerClient(); }

std::string RemoteRequest::traceAddress(const std::string& url) {
    const std::string api = URLDefines::API();
    const std::size_t at = url.find(api);
    // Logs show only what follows the API base address; an address without that base is shown
    // whole.
    return at == std::string::npos ? url : url.substr(at + api.size());
}

// The listed characters are those that JavaScript's escape() leaves alone beside letters and
// digits.
std::string RemoteRequest::escape(const std::string& text) { return percentEncode(text, "@*_+-./"); }

// Changes the caller's object in place. Members of the same names are overwritten, so the envelope
// wins over the caller's data; an absent user id or system is written as an explicit null rather
// than left out.
void RemoteRequest::writeEnvelope(nlohmann::json& data, const Text& userID, const Text& system, std::int32_t tree_rev) {
    if (data.is_null()) data = nlohmann::json::object();
    if (!data.is_object()) throw std::invalid_argument("[RemoteRequest] the request data must be an object");
    data["api"] = AppInfo::API_NAME;
    data["resource"] = AppInfo::RESOURCE_VERSION;
    data["version"] = AppInfo::VERSION();
    data["user_id"] = userID ? nlohmann::json(*userID) : nlohmann::json(nullptr);
    data["system"] = system ? nlohmann::json(*system) : nlohmann::json(nullptr);
    data["tree_rev"] = tree_rev;
}

platform::Promise<std::string> RemoteRequest::load(const platform::HttpRequest& request, bool encrypt,
                                                   const platform::CancelToken& owner) {
    platform::HttpClient* client = httpClient();
    if (!client) throw std::logic_error("[RemoteRequest] no HTTP client was set");
    // A copy, so that filling in the default time-out leaves the caller's request as it was.
    platform::HttpRequest sent = request;
    if (!sent.timeoutMs()) sent.timeout(REQUEST_TIMEOUT_MS);
    const std::string where = traceAddress(request.url());
    // Bound to the owner: a cancellation passes on as it is, not as a transport failure.
    return client->send(sent, owner).bind(owner).then(
        [encrypt, where](const platform::HttpResponse& response) -> std::string {
            // A response that arrived with a failing status is reported under the same name as a
            // lost connection, with the status as its code. Its body is neither decrypted nor
            // returned.
            if (!response.ok()) {
                platform::Log::warning("[RemoteRequest] IO Error : " + where + "に接続できませんでした");
                throw platform::Error::named(platform::HttpClient::IO_ERROR,
                                             "HTTP status " + std::to_string(response.status), response.status);
            }
            if (!encrypt) return response.body;
            return decryptResponse(response.body, AppInfo::API_SECRET_KEY());
        },
        [where](const platform::Error& error) -> std::string {
            // A security error keeps its name so that callers can tell it apart; other failures
            // are renamed to the one transport error, keeping their message and code.
            if (error.name() == platform::HttpClient::SECURITY_ERROR) {
                platform::Log::warning("[RemoteRequest] Security Error : " + where + "への接続は許可されていません");
                throw error;
            }
            platform::Log::warning("[RemoteRequest] IO Error : " + where + "に接続できませんでした");
            // A time-out is one more way the transport failed.
            throw platform::Error::named(platform::HttpClient::IO_ERROR, error.message(), error.code());
        });
}

platform::Promise<nlohmann::json> RemoteRequest::requestAPI(const std::string& url, const Text& uuid,
                                                            const Text& userID, const Text& system,
                                                            std::int32_t tree_rev, nlohmann::json* data) {
    nlohmann::json own;
    // With data given, the caller's own object receives the envelope and still holds it after the
    // call; otherwise a local object serves.
    nlohmann::json& object = data ? *data : own;
    writeEnvelope(object, userID, system, tree_rev);
    // Serialized once: the hash and the encrypted form field must come from the same text, and the
    // hash covers the plain JSON, not its encrypted form.
    const std::string json = object.dump();

    platform::HttpRequest request = platform::HttpRequest::post(url);
    request.header("PLATFORM", Terminal::PLATFORM)
        .header("HTTP_ZEMBROLA_USER_ID", orNull(userID))
        .header("HTTP_ZEMBROLA_HASH", RequestHash::requestHash(uuid, url, json, userID))
        .header("HTTP_ZEMBROLA_ENCRYPTION_MODE", ENCRYPTION_MODE)
        .form({{"t", encryptPostData(json, AppInfo::API_SECRET_KEY())}});

    // The values are captured by copy because the answer is checked after this call has returned,
    // and with the same uuid, address and user id that signed the request.
    return load(request, true).then(
        [url, uuid, userID](const std::string& text) { return checkSignedAnswer(text, url, uuid, userID); });
}

nlohmann::json RemoteRequest::checkSignedAnswer(const std::string& text, const std::string& url, const Text& uuid,
                                                const Text& userID) {
    // The hash covers the answer text exactly as it arrived.
    nlohmann::json answer = parseObject(text);
    // Traced before the hash check, so the server's message is in the log even when the answer is
    // then rejected.
    traceResult(answer);
    // Exempt codes return before a hash is computed, so their "hash_code" is not read.
    if (ResultCode::isExemptFromAnswerCheck(resultCode(answer))) return answer;

    const std::string local = RequestHash::answerHash(uuid, url, text, AppInfo::API_SHARED_KEY(), userID);
    if (!RequestHash::answerPasses(answer, local)) {
        auto it = answer.find("hash_code");
        platform::Log::warning("[RemoteRequest] レスポンスの認証に失敗しました\nREMOTE:" +
                               (it == answer.end() ? std::string("null") : formValue(*it)) + "\nLOCAL:" + local);
        throw hashNotMatch();
    }
    return answer;
}

platform::Promise<nlohmann::json> RemoteRequest::getAPI(const std::string& url, const nlohmann::json& data,
                                                        const platform::CancelToken& owner) {
    // Thrown directly to the caller, not through the promise.
    if (!data.is_null() && !data.is_object()) throw std::invalid_argument("[RemoteRequest] the request data must be an object");
    // The defaults come first and data may replace them, the reverse of writeEnvelope(). Data with
    // "version" "x", "n" 5 and "user_id" null sends api, resource, version=x and n=5.
    std::vector<platform::HttpRequest::Field> fields = {
        {"api", AppInfo::API_NAME}, {"resource", AppInfo::RESOURCE_VERSION}, {"version", AppInfo::VERSION()}};
    if (data.is_object()) {
        for (const auto& [name, value] : data.items()) {
            // A form field cannot carry a JSON null, so the member is left out instead of being
            // sent as the text "null".
            if (value.is_null()) continue;
            auto same = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
            if (same != fields.end())
                same->second = formValue(value);
            else
                fields.emplace_back(name, formValue(value));
        }
    }
    platform::HttpRequest request = platform::HttpRequest::post(url);
    request.header("PLATFORM", Terminal::PLATFORM).header("HTTP_ZEMBROLA_ENCRYPTION_MODE", ENCRYPTION_MODE).form(fields);
    // No hash header was sent on this path, and the answer is not compared with a hash either.
    return load(request, true, owner).then([](const std::string& text) {
        nlohmann::json answer = parseObject(text);
        traceResult(answer);
        return answer;
    });
}

platform::Promise<nlohmann::json> RemoteRequest::errorReport(const Text& uuid, const Text& userID,
                                                             const std::string& description,
                                                             const std::string& play_data, int errorCode) {
    const std::string url = URLDefines::ERROR_REPORT();
    // Drawn once, because the same value must go into both the "client_time" field and the hash
    // made from it.
    const std::string clientTime = RequestHash::drawClientTime();
    // A null user id is dropped again by getAPI(), while the hash below still takes the absent id
    // into account. The two free texts are escaped here, before getAPI() places them in the form.
    nlohmann::json fields = {{"uuid", platform::Uuid::v4()},
                             {"user_id", userID ? nlohmann::json(*userID) : nlohmann::json(nullptr)},
                             {"client_time", clientTime},
                             {"error_code", errorCode},
                             {"description", escape(description)},
                             {"play_data", escape(play_data)},
                             {"hash", RequestHash::clientTimeHash(uuid, url, clientTime, userID)}};
    return getAPI(url, fields);
}

}  // namespace rabbit
