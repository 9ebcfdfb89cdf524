/*
 * A request becomes a reply in one pass: `handle` fills a Received from it, parses the form, and
 * lets the presence of the field "t" choose between checkSigned and checkUnsigned. Those checks
 * collect problems in the Received, and answerFor runs the path's handler only when there are
 * none. The answer is then signed if the request was, and encrypted in both cases. Injected faults
 * enter at fixed points on this path, some before the handler and some after it. Handlers,
 * devices, fault queues and recorded requests are plain members shared by these steps, so calls
 * that touch them must not overlap.
 */
#include "server/protocol/GameProtocol.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "core/AppInfo.h"
#include "platform/codec/Base64.h"
#include "platform/crypto/Aes256Cbc.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/crypto/Sha1.h"
#include "platform/crypto/Uuid.h"
#include "server/protocol/BoundedJson.h"

namespace rabbitserver {

namespace {

// checkHeaderOrder compares this list as a whole, so order and number both count: a repeated or
// additional HTTP_ZEMBROLA_ header fails just as a missing one does.
const std::vector<std::string> SIGNED_HEADERS = {"PLATFORM", "HTTP_ZEMBROLA_USER_ID", "HTTP_ZEMBROLA_HASH",
                                                 "HTTP_ZEMBROLA_ENCRYPTION_MODE"};
const std::vector<std::string> UNSIGNED_HEADERS = {"PLATFORM", "HTTP_ZEMBROLA_ENCRYPTION_MODE"};
// The unsigned calls that prove the user with a client time.
const std::set<std::string> CLIENT_TIME_PATHS = {"api/game/status_check", "api/game/commit_transaction",
                                                 "api/game/error_report"};
constexpr unsigned long CLIENT_TIME_BOUND = 16777215;

// Violations are answered with the most telling code: an unknown user first, then the headers.
int priority(int code) {
    switch (code) {
        case GameProtocol::USER_AUTHORIZE_ERROR: return 0;
        case GameProtocol::HTTP_HEADER_ERROR: return 1;
        default: return 2;
    }
}

// Keeps every text but only the code of the best rank; on equal rank the earlier code stays.
// Violations of 9003, 9002, 20 and 9002 in turn leave 20. The test for an empty list is needed
// because problemCode starts at 0, which ranks 2 like 9003 and would not give way to it.
void problem(GameProtocol::Received& r, int code, std::string text) {
    if (r.problems.empty() || priority(code) < priority(r.problemCode)) r.problemCode = code;
    r.problems.push_back(std::move(text));
}

void problem(GameProtocol::Received& r, std::string text) {
    problem(r, GameProtocol::REQUEST_PARAMETER_ERROR, std::move(text));
}

bool ours(const std::string& name) { return name == "PLATFORM" || name.rfind("HTTP_ZEMBROLA_", 0) == 0; }

std::optional<std::string> header(const GameProtocol::Headers& headers, const std::string& name) {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return std::nullopt;
}

void checkHeaderOrder(GameProtocol::Received& r, const std::vector<std::string>& expected) {
    std::vector<std::string> got;
    // Headers that are not the protocol's own, such as Host, are skipped and may stand anywhere
    // between ours.
    for (const auto& h : r.headers)
        if (ours(h.first)) got.push_back(h.first);
    if (got != expected) {
        std::string text;
        for (const auto& n : got) text += (text.empty() ? "" : ",") + n;
        problem(r, GameProtocol::HTTP_HEADER_ERROR, "headers out of order or missing: " + text);
    }
    // A missing header is nullopt and so unequal to "2": absence is reported here as well as by
    // the order check.
    if (header(r.headers, "PLATFORM") != std::optional<std::string>("2"))
        problem(r, GameProtocol::HTTP_HEADER_ERROR, "PLATFORM is not \"2\"");
    if (header(r.headers, "HTTP_ZEMBROLA_ENCRYPTION_MODE") != std::optional<std::string>("1"))
        problem(r, GameProtocol::HTTP_HEADER_ERROR, "HTTP_ZEMBROLA_ENCRYPTION_MODE is not \"1\"");
}

// A member that is a text, or nothing (absent, or of another type).
std::optional<std::string> textMember(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// An answer's text. A refusal may quote what the request sent, bytes that are no UTF-8 among them:
// those are written as U+FFFD rather than failing the answer.
std::string textOf(const nlohmann::json& answer) {
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Gives each number a single accepted spelling: "0" and "120" pass, while "", "007" and "+5" do
// not.
bool isDecimal(const std::string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); }) &&
           (t == "0" || t.front() != '0');
}

}  // namespace

GameProtocol::GameProtocol(std::string origin)
    : GameProtocol(std::move(origin), rabbit::AppInfo::API_SECRET_KEY(), rabbit::AppInfo::API_SHARED_KEY()) {}

GameProtocol::GameProtocol(std::string origin, std::string secretKey, std::string sharedKey)
    : origin_(std::move(origin)), secretKey_(std::move(secretKey)), sharedKey_(std::move(sharedKey)) {}

// A second registration for a path replaces the first.
void GameProtocol::on(const std::string& path, Handler handler) { handlers_[path] = std::move(handler); }

void GameProtocol::answer(const std::string& path, nlohmann::json body) {
    on(path, [body = std::move(body)](const Received&) { return body; });
}

void GameProtocol::registerDevice(const std::string& userID, const std::string& uuid) { devices_[userID] = uuid; }

// A device registered here wins over the lookup; with no lookup set, an unregistered user is
// simply unknown.
std::optional<std::string> GameProtocol::deviceOf(const std::string& userID) const {
    auto it = devices_.find(userID);
    if (it != devices_.end()) return it->second;
    return lookup_ ? lookup_(userID) : std::nullopt;
}

void GameProtocol::setRecording(bool on) {
    recording_ = on;
    if (!on) received_.clear();
}

void GameProtocol::breakNext(Fault fault, int count) {
    for (int i = 0; i < count; ++i) next_.push_back(fault);
}

void GameProtocol::breakNextOf(const std::string& path, Fault fault, int count) {
    for (int i = 0; i < count; ++i) nextOf_[path].push_back(fault);
}

// The path's own queue is used up first, then the common one, and always_ applies only when both
// are empty. A fault taken from the path's queue leaves the common queue waiting for a later
// request. A queued None counts too: it gives one sound answer even under breakAll.
GameProtocol::Fault GameProtocol::takeFault(const std::string& path) {
    if (auto it = nextOf_.find(path); it != nextOf_.end() && !it->second.empty()) {
        const Fault f = it->second.front();
        it->second.pop_front();
        return f;
    }
    if (next_.empty()) return always_;
    Fault f = next_.front();
    next_.pop_front();
    return f;
}

// Hashes uuid+url?middle&userID, with the word "null" for an absent uuid or user, so that a call
// without a user still has a defined hash. The middle is J for a signed request, the client time
// for an unsigned one, and the answer's text for an answer.
std::string GameProtocol::hashOver(const std::optional<std::string>& uuid, const std::string& url,
                                 const std::string& middle, const std::optional<std::string>& userID) const {
    return platform::Sha1::hexDigest((uuid ? *uuid : "null") + "+" + url + "?" + middle + "&" +
                                     (userID ? *userID : "null"));
}

std::string GameProtocol::percentDecode(const std::string& text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsSpace) {
            // Both hex digits are checked first, so stoi cannot throw. Anything else keeps its
            // percent sign: "%41" gives "A", but "%4" and "%zz" stay as they are.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Pairs are split before they are decoded, so an encoded "&" or "=" stays inside its value. Only
// the first "=" divides a pair, which keeps Base64 padding: "t=QUI=" gives "QUI=". A name without
// "=" gets an empty text, empty pairs are skipped, and of a repeated name the last value stays.
std::map<std::string, std::string> GameProtocol::parseForm(const std::string& body) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (!pair.empty())
            out[percentDecode(pair.substr(0, eq), true)] =
                eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1), true);
        start = end + 1;
    }
    return out;
}

std::string GameProtocol::encrypt(const std::string& plain) const {
    const platform::Bytes key = platform::Base64::decode(secretKey_);
    // A new IV for each message makes equal texts encrypt differently. It travels as the first 16
    // bytes, where decrypt expects it.
    const platform::Bytes iv = platform::SecureRandom::bytes(16);
    platform::Bytes message = iv;
    const platform::Bytes cipher = platform::Aes256Cbc::encrypt(key, iv, platform::bytesOf(plain));
    message.insert(message.end(), cipher.begin(), cipher.end());
    return platform::Base64::encode(message);
}

std::string GameProtocol::decrypt(const std::string& message) const {
    const platform::Bytes key = platform::Base64::decode(secretKey_);
    const platform::Bytes raw = platform::Base64::decode(message);
    // The least a message can hold is 16 bytes of IV and one cipher block of 16. The check also
    // keeps the two slices below inside the buffer.
    if (raw.size() < 32) throw std::runtime_error("message too short");
    const platform::Bytes iv(raw.begin(), raw.begin() + 16);
    const platform::Bytes cipher(raw.begin() + 16, raw.end());
    return platform::toString(platform::Aes256Cbc::decrypt(key, iv, cipher));
}

// The digest covers the answer with the shared key standing as the value of hash_code; the digest
// then takes the key's place. The reader reverses that swap to check it. The answer must be an
// object, since its text is cut open after the first brace.
std::string GameProtocol::signAnswer(const nlohmann::json& answer, const std::string& url,
                                   const std::optional<std::string>& uuid, const std::optional<std::string>& userID,
                                   Fault fault) const {
    if (answer.contains("hash_code") || fault == Fault::NoHash) return textOf(answer);
    // The member comes first: the reader replaces the first "hash_code":" it finds, so no text of
    // the answer (a profile that mentions the name) may come before it.
    const std::string body = textOf(answer);
    // Drops the opening brace and adds a comma only if members follow: {"a":1} leaves ,"a":1} and
    // {} leaves just the closing brace.
    const std::string rest = (answer.empty() ? "" : ",") + body.substr(1);
    auto member = [](const std::string& value, const char* colon = ":") {
        return std::string("\"hash_code\"") + colon + "\"" + value + "\"";
    };
    if (fault == Fault::DoubledHash) {
        // Hashed with both values replaced: only a client that replaced more than the first
        // occurrence would accept it.
        const std::string digest =
            hashOver(uuid, url, "{" + member(sharedKey_) + "," + member(sharedKey_) + rest, userID);
        return "{" + member("decoy") + "," + member(digest) + rest;
    }
    std::string digest = hashOver(uuid, url, "{" + member(sharedKey_) + rest, userID);
    switch (fault) {
        case Fault::WrongHash:
            // Switching between '0' and '1' is certain to change the digest: "a3" at the start
            // becomes "03", and "03" becomes "13".
            digest[0] = digest[0] == '0' ? '1' : '0';
            break;
        case Fault::UpperCaseHash:
            for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            break;
        case Fault::BlankedColon:
            // Hashed as if tight, written with blanks: a client that tolerated them would accept it.
            return "{" + member(digest, " : ") + rest;
        default:
            break;
    }
    return "{" + member(digest) + rest;
}

void GameProtocol::checkSigned(Received& r) const {
    checkHeaderOrder(r, SIGNED_HEADERS);
    if (r.form.size() != 1) problem(r, "a signed call must carry the field t alone");
    // The text "null" in the header means no user, matching what hashOver puts in for an absent
    // one.
    const std::string userHeader = header(r.headers, "HTTP_ZEMBROLA_USER_ID").value_or("null");
    if (userHeader != "null") r.userID = userHeader;
    try {
        r.text = decrypt(r.form.at("t"));
        r.json = BoundedJson::parse(r.text);
    } catch (const std::exception& e) {
        problem(r, std::string("t does not decrypt to JSON: ") + e.what());
        // The remaining checks, the request hash among them, need J. The user is not looked up on
        // this way out, so the code cannot become 20.
        return;
    }
    if (!r.json.is_object()) {
        problem(r, "J is not an object");
        return;
    }
    const nlohmann::json& j = r.json;
    if (textMember(j, "api") != rabbit::AppInfo::API_NAME) problem(r, "api is not \"zembrola\"");
    if (textMember(j, "resource") != rabbit::AppInfo::RESOURCE_VERSION) problem(r, "resource is wrong");
    if (textMember(j, "version") != rabbit::AppInfo::VERSION()) problem(r, "version is wrong");
    // contains() has to come first, because operator[] on a const json is undefined for a missing
    // key. A null user_id is compared as an absent user, which agrees with "null" in the header.
    if (!j.contains("user_id") || !(j["user_id"].is_string() || j["user_id"].is_null()))
        problem(r, "user_id is missing");
    else if ((j["user_id"].is_null() ? std::optional<std::string>() : j["user_id"].get<std::string>()) != r.userID)
        problem(r, "user_id differs from the header");
    if (!j.contains("system") || !(j["system"].is_string() || j["system"].is_null()))
        problem(r, "system is missing");
    if (!j.contains("tree_rev") || !j["tree_rev"].is_number_integer()) problem(r, "tree_rev is not an integer");

    const std::optional<std::string> device = r.userID ? deviceOf(*r.userID) : std::nullopt;
    if (!device) problem(r, USER_AUTHORIZE_ERROR, "unknown user");
    // Covers the decrypted text exactly as it came, not a dump of r.json, whose member order and
    // blanks could differ.
    const std::string expected = hashOver(device, r.url, r.text, r.userID);
    if (header(r.headers, "HTTP_ZEMBROLA_HASH") != expected)
        problem(r, HTTP_HEADER_ERROR, "request hash does not match");
}

void GameProtocol::checkUnsigned(Received& r) const {
    checkHeaderOrder(r, UNSIGNED_HEADERS);
    r.json = nlohmann::json::object();
    // Values stay texts here, numbers included, so a handler of an unsigned call has to convert
    // them itself.
    for (const auto& [k, v] : r.form) r.json[k] = v;
    auto field = [&](const char* name) -> std::optional<std::string> {
        auto it = r.form.find(name);
        if (it == r.form.end()) return std::nullopt;
        return it->second;
    };
    if (field("api") != std::optional<std::string>(rabbit::AppInfo::API_NAME)) problem(r, "api is wrong");
    if (field("resource") != std::optional<std::string>(rabbit::AppInfo::RESOURCE_VERSION))
        problem(r, "resource is wrong");
    if (field("version") != rabbit::AppInfo::VERSION()) problem(r, "version is wrong");
    r.userID = field("user_id");
    if (r.path == "api/game/signup") {
        try {
            if (!platform::Uuid::isWellFormed(decrypt(field("uuid").value_or(""))))
                problem(r, "the encrypted uuid is not a UUID");
        } catch (const std::exception&) {
            problem(r, "uuid does not decrypt");
        }
    }
    if (!CLIENT_TIME_PATHS.count(r.path)) return;

    const std::string clientTime = field("client_time").value_or("");
    // The order of the tests matters: isDecimal rules out an empty text and the length test stops
    // at eight digits, so stoul can neither throw nor overflow. The bound is exclusive: 16777214
    // passes, 16777215 does not.
    if (!isDecimal(clientTime) || clientTime.size() > 8 || std::stoul(clientTime) >= CLIENT_TIME_BOUND)
        problem(r, "client_time out of range: " + clientTime);
    const std::optional<std::string> device = r.userID ? deviceOf(*r.userID) : std::nullopt;
    // A call without a user_id is not an unknown user; its hash is then expected over "null" for
    // both device and user.
    if (r.userID && !device) problem(r, USER_AUTHORIZE_ERROR, "unknown user");
    const std::string uuid = field("uuid").value_or("");
    if (!platform::Uuid::isWellFormed(uuid)) problem(r, "uuid is not a fresh UUID");
    if (device && uuid == *device) problem(r, "uuid is the stored one, not a fresh one");
    if (field("hash") != hashOver(device, r.url, clientTime, r.userID)) problem(r, "client-time hash does not match");
}

nlohmann::json GameProtocol::answerFor(const Received& r) {
    auto refusal = [](int code, const std::string& message) {
        return nlohmann::json{{"result_code", code}, {"result_message", message}};
    };
    if (!r.problems.empty()) {
        std::string text;
        for (const auto& p : r.problems) text += (text.empty() ? "" : "; ") + p;
        return refusal(r.problemCode, text);
    }
    auto it = handlers_.find(r.path);
    if (it == handlers_.end()) return refusal(REQUEST_PARAMETER_ERROR, "no handler for " + r.path);
    // The catches run from special to general. RequestError and nlohmann's exceptions both derive
    // from std::exception, so with that clause first every refusal would be answered 903.
    try {
        nlohmann::json answer = it->second(r);
        if (!answer.is_object()) return refusal(SERVER_ERROR, "the server made no answer for " + r.path);
        return answer;
    } catch (const RequestError& e) {
        return refusal(e.code(), e.what());
    } catch (const nlohmann::json::exception& e) {
        // A member missing or of the wrong type: the request is at fault, not the server.
        return refusal(REQUEST_PARAMETER_ERROR, std::string("malformed request: ") + e.what());
    } catch (const std::exception& e) {
        return refusal(SERVER_ERROR, std::string("server error: ") + e.what());
    }
}

GameProtocol::Reply GameProtocol::handle(const HttpRequest& request) {
    Received r;
    r.path = request.path;
    // The path has no leading slash, so an origin set by the caller must end in one. The client
    // has to hash the same address, or no hash will match.
    const std::string origin =
        !origin_.empty() ? origin_ : "https://" + header(request.headers, "Host").value_or("127.0.0.1") + "/";
    r.url = origin + request.path;
    r.headers = request.headers;
    r.body = request.body;
    r.peer = request.peer;
    r.form = parseForm(request.body);
    r.isSigned = r.form.count("t") == 1;
    if (request.method != "POST") problem(r, "method is " + request.method);
    if (r.isSigned)
        checkSigned(r);
    else
        checkUnsigned(r);
    // Recorded ahead of the returns below, so requests() also holds calls that are refused, left
    // unanswered or given a 404.
    if (recording_) received_.push_back(r);

    // Outside the API there is nothing to serve.
    if (r.path.rfind("api/", 0) != 0 && !handlers_.count(r.path)) return {Reply::Action::Answer, 404, "Not Found"};

    // Taken after the 404 return, which therefore uses up no queued fault. Close and NeverAnswer
    // leave before the handler runs, while LostAnswer lets it run, so its effects remain although
    // the client sees no answer.
    const Fault fault = takeFault(r.path);
    if (fault == Fault::Close) return {Reply::Action::Close, 0, {}};
    if (fault == Fault::NeverAnswer) return {Reply::Action::NeverAnswer, 0, {}};

    const nlohmann::json answer = answerFor(r);
    if (fault == Fault::LostAnswer) return {Reply::Action::Close, 0, {}};

    // Looked up after the handler has run, so a device it registered for this user is the one the
    // answer's hash covers.
    const std::optional<std::string> device = r.userID ? deviceOf(*r.userID) : std::nullopt;
    std::string text = r.isSigned ? signAnswer(answer, r.url, device, r.userID, fault) : textOf(answer);
    // Cut before encryption: the message still decrypts, and only the JSON parse fails.
    if (fault == Fault::BadJson) text = text.substr(0, text.size() / 2);
    std::string body = encrypt(text);
    if (fault == Fault::BadPadding) {
        // Flip the block before the last one so the last plain byte, the padding, becomes 0.
        platform::Bytes raw = platform::Base64::decode(body);
        // In CBC the last byte of one cipher block is XORed into the last plain byte of the next.
        // A 40-byte text gets 8 bytes of padding with the value 8, and 8 ^ 8 is 0. For a text
        // under 16 bytes the block changed is the IV.
        const std::size_t pad = 16 - text.size() % 16;
        raw[raw.size() - 17] ^= static_cast<std::uint8_t>(pad);
        body = platform::Base64::encode(raw);
    }
    return {Reply::Action::Answer, 200, body};
}

}  // namespace rabbitserver
