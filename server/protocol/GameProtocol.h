// GameProtocol: the game server's protocol, as the client checks it. It decrypts the form field
// "t" of signed calls, checks the request hash and the four headers in their order, checks the
// fields and client-time hashes of unsigned calls, and answers each endpoint path with the JSON
// its handler gives, encrypted, with a correct "hash_code" written first for signed calls. Signed
// bodies are read within BoundedJson's limits of length and depth. A request that breaks
// the protocol is answered with the protocol's codes, never handled: 20 for a user the server
// does not know, 9002 for a request hash or headers that do not check out, 9003 for anything
// else (a body that does not decrypt, fields or members missing or of the wrong type, an
// unknown endpoint). A handler that finds a member of the wrong type or throws RequestError is
// answered with that code; any other failure of a handler is answered 903, never a crash.
//
// On demand it breaks the answer (hash, padding, JSON, ...), closes the connection or never
// answers, and it records every request, decrypted, for assertions (tests).
//
// This class is the protocol only: `handle` turns one HTTP request into a reply. A transport
// (HttpsListener: HTTPS on 127.0.0.1) feeds it; the local game server and the tests' loopback
// servers register the endpoint handlers.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace rabbitserver {

// A refusal a handler raises: answered with its result code and message.
class RequestError : public std::runtime_error {
public:
    RequestError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class GameProtocol {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // One request as the transport received it: headers in the order they came.
    struct HttpRequest {
        std::string method;
        std::string path;  // without the leading "/", e.g. "api/stage/start"
        Headers headers;
        std::string body;
        std::string peer;  // the client's address, for limits per address
    };

    // What the transport does with it.
    struct Reply {
        enum class Action { Answer, Close, NeverAnswer };
        Action action = Action::Answer;
        int status = 200;
        std::string body;
    };

    // A request as the server understood it.
    struct Received {
        std::string path;
        std::string url;  // origin + path: the address the hashes cover
        Headers headers;
        std::string body;                          // the raw body as it came
        std::string peer;                          // the client's address
        std::map<std::string, std::string> form;  // the decoded form fields
        bool isSigned = false;
        std::string text;      // signed: the decrypted J
        nlohmann::json json;   // signed: J parsed; unsigned: the form fields as texts
        std::optional<std::string> userID;  // header (signed) or field (unsigned)
        std::vector<std::string> problems;  // every protocol violation found; empty when all is well
        int problemCode = 0;                // the result code the violations are answered with
    };

    // How the next answers are to be damaged.
    enum class Fault {
        None,
        WrongHash,       // a hash_code that is not the digest
        UpperCaseHash,   // the right digest in upper-case hex
        NoHash,          // no hash_code member at all
        BlankedColon,    // "hash_code" : "<digest>", hashed by the server as if tight
        DoubledHash,     // the member twice: the right digest first, a decoy after it
        BadPadding,      // ciphertext whose padding does not check out
        BadJson,         // a decrypted text that is not JSON
        Close,           // the connection is closed without an answer
        LostAnswer,      // the request is handled, then the connection closed without its answer
        NeverAnswer,     // the request is held until the server stops
    };

    // What a handler returns: the answer object (without hash_code; the server adds it).
    using Handler = std::function<nlohmann::json(const Received&)>;

    // Result codes of protocol violations.
    static constexpr int USER_AUTHORIZE_ERROR = 20;
    static constexpr int SERVER_ERROR = 903;
    static constexpr int HTTP_HEADER_ERROR = 9002;
    static constexpr int REQUEST_PARAMETER_ERROR = 9003;

    // `origin` as the client addresses the server ("https://127.0.0.1:PORT/"); empty: taken from
    // each request's Host header. Keys default to the game's settings (API_SECRET_KEY,
    // API_SHARED_KEY) as read now.
    explicit GameProtocol(std::string origin = {});
    GameProtocol(std::string origin, std::string secretKey, std::string sharedKey);

    void setOrigin(std::string origin) { origin_ = std::move(origin); }
    const std::string& origin() const { return origin_; }

    // Endpoint handlers by path ("api/stage/start"); a path without one answers 9003 with a message.
    void on(const std::string& path, Handler handler);
    // A fixed answer for a path.
    void answer(const std::string& path, nlohmann::json body);

    // The device UUID the server knows for a user id (the request hash binds both).
    void registerDevice(const std::string& userID, const std::string& uuid);
    std::optional<std::string> deviceOf(const std::string& userID) const;
    // Where devices not registered here are looked up (the player database).
    using DeviceLookup = std::function<std::optional<std::string>(const std::string& userID)>;
    void setDeviceLookup(DeviceLookup lookup) { lookup_ = std::move(lookup); }

    // Whether requests are kept for requests() (on by default; a long-running server keeps none).
    void setRecording(bool on);

    // The next answers (in order) are damaged as given; afterwards they are sound again.
    void breakNext(Fault fault, int count = 1);
    // The next answers of that path alone are damaged (before any fault of breakNext).
    void breakNextOf(const std::string& path, Fault fault, int count = 1);
    // Every answer from now on is damaged (None restores).
    void breakAll(Fault fault) { always_ = fault; }

    Reply handle(const HttpRequest& request);

    const std::vector<Received>& requests() const { return received_; }
    const Received& last() const { return received_.back(); }
    void clearRequests() { received_.clear(); }

    // Server-side helpers, exposed for tests that build answers by hand.
    std::string encrypt(const std::string& plain) const;
    std::string decrypt(const std::string& message) const;  // throws on a bad message
    // The answer text with its hash_code computed for (uuid, url, user id).
    std::string signAnswer(const nlohmann::json& answer, const std::string& url, const std::optional<std::string>& uuid,
                           const std::optional<std::string>& userID, Fault fault = Fault::None) const;

    static std::map<std::string, std::string> parseForm(const std::string& body);
    static std::string percentDecode(const std::string& text, bool plusIsSpace);

private:
    Fault takeFault(const std::string& path);
    nlohmann::json answerFor(const Received& r);
    void checkSigned(Received& r) const;
    void checkUnsigned(Received& r) const;
    std::string hashOver(const std::optional<std::string>& uuid, const std::string& url, const std::string& middle,
                         const std::optional<std::string>& userID) const;

    std::string origin_;
    std::string secretKey_;
    std::string sharedKey_;
    std::map<std::string, Handler> handlers_;
    std::map<std::string, std::string> devices_;
    DeviceLookup lookup_;
    bool recording_ = true;
    std::deque<Fault> next_;
    std::map<std::string, std::deque<Fault>> nextOf_;
    Fault always_ = Fault::None;
    std::vector<Received> received_;
};

}  // namespace rabbitserver
