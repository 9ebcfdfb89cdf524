/*
 * Signs the user in to Twitter with OAuth and collects the profile and the IDs of accounts that
 * follow each other with the user. The path is a chain of promises: request token, authorisation
 * in the browser, access token, profile, then the two ID lists, which are intersected at the end.
 * One shared object carries the state from step to step, and each step needs what an earlier one
 * stored, so their order is fixed. All requests go through get, which applies the limits and
 * writes the trace without tokens. Without usable settings nothing is sent and the promise is
 * rejected at once.
 */
#include "twitter/TwitterRequest.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "core/BrowserReturn.h"
#include "net/RunHttpClients.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpRequest.h"
#include "platform/runtime/Log.h"
#include "utils/ValueConversion.h"
#include "utils/parseURLParameter.h"

namespace rabbit {

namespace {

using platform::Error;
using platform::Log;
using platform::OAuthSigner;

constexpr const char* TRACE = "[TwitterRequest] ";
constexpr const char* PARSE_ERROR = "ParseError";

// The character is taken as unsigned char because isalnum is undefined for negative values, which
// a plain char may hold for bytes above 127.
bool lettersAndDigits(const std::string& text, std::size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// A setting in its form, or nothing (with a line naming the setting, never its value).
std::optional<std::string> setting(const char* name, std::size_t length) {
    std::optional<std::string> value = platform::Settings::find(name);
    // An unset or empty setting counts as a normal state and is logged as information; one that is
    // present in the wrong form gets a warning. The caller sees nullopt for both.
    if (!value || value->empty()) {
        Log::info(std::string(TRACE) + "the setting " + name + " is not set: the social sign-in is not available");
        return std::nullopt;
    }
    if (!lettersAndDigits(*value, length)) {
        Log::warning(std::string(TRACE) + "the setting " + name + " must be " + std::to_string(length) +
                     " letters and digits: the social sign-in is not available");
        return std::nullopt;
    }
    return value;
}

std::optional<OAuthSigner::Credentials> consumerFromSettings() {
    // Both settings are read before either is tested, so the log names both when both are missing.
    auto key = setting(TwitterRequest::CONSUMER_KEY_SETTING, TwitterRequest::CONSUMER_KEY_LENGTH);
    auto secret = setting(TwitterRequest::CONSUMER_SECRET_SETTING, TwitterRequest::CONSUMER_SECRET_LENGTH);
    if (!key || !secret) return std::nullopt;
    return OAuthSigner::Credentials{*key, *secret};
}

// Means that the sign-in was tried and failed, while notAvailable means that the configuration
// does not allow it to start.
Error oauthError() { return Error(TwitterRequest::OAUTH_ERROR_MESSAGE, TwitterRequest::OAUTH_ERROR); }
Error notAvailable() { return Error(TwitterRequest::NOT_AVAILABLE_MESSAGE, TwitterRequest::NOT_AVAILABLE); }

template <class T> platform::Promise<T> rejectedWith(Error error) { return platform::Promise<T>::rejected(std::move(error)); }

}  // namespace

TwitterRequest::TwitterRequest(platform::CancelToken owner) : owner_(std::move(owner)) {}

std::string TwitterRequest::apiOrigin() {
    std::string origin = platform::Settings::get(API_ORIGIN_SETTING, DEFAULT_API_ORIGIN);
    if (origin.rfind("https://", 0) != 0 || origin.size() <= 9 || origin.back() != '/')
        throw std::invalid_argument(std::string(TRACE) + "the setting " + API_ORIGIN_SETTING +
                                    " must be an https address ending in \"/\"");
    return origin;
}

// Turns the exception of apiOrigin into a logged yes or no. Entry points ask this first, so that a
// bad setting becomes a rejected promise and not an exception thrown at the caller.
bool TwitterRequest::originConfigured() {
    try {
        apiOrigin();
        return true;
    } catch (const std::invalid_argument& e) {
        Log::warning(e.what());
        return false;
    }
}

bool TwitterRequest::available() { return originConfigured() && consumerFromSettings().has_value(); }

// Each lambda holds self, which keeps the object alive while a step is pending. Only the verifier
// travels as a promise value; tokens, profile and ID lists are kept in members. The two ID lists
// must be fetched one after the other, because they share cursorsSeen_.
platform::Promise<TwitterRequest::Result> TwitterRequest::fetch(const platform::CancelToken& owner) {
    auto consumer = originConfigured() ? consumerFromSettings() : std::nullopt;
    if (!consumer) return rejectedWith<Result>(notAvailable());
    // The object has to be owned by a shared_ptr before the first step, since the steps call
    // shared_from_this.
    std::shared_ptr<TwitterRequest> self(new TwitterRequest(owner));
    self->consumer = *consumer;
    return self->getRequestToken()
        .bind(owner)
        .then([self] { return self->oauth_authenticate(); })
        .then([self](const std::string& verifier) { return self->getAccessToken(verifier); })
        .then([self] { return self->getUser(); })
        .then([self] { return self->getIds(FRIENDS_IDS, &self->friends_ids); })
        .then([self] { return self->getIds(FOLLOWER_IDS, &self->follower_ids); })
        .then([self] {
            Log::info(std::string(TRACE) + "followed ids: " + std::to_string(self->friends_ids.size()) +
                      ", follower ids: " + std::to_string(self->follower_ids.size()));
            return self->result();
        });
}

// Runs the browser step alone, for a request token obtained elsewhere, and resolves with the
// verifier. The token's secret can stay empty, because this step reads only the key.
platform::Promise<std::string> TwitterRequest::authenticate(const std::string& oauth_token,
                                                            const platform::CancelToken& owner) {
    if (!originConfigured()) return rejectedWith<std::string>(notAvailable());
    if (oauth_token.empty()) return rejectedWith<std::string>(oauthError());
    std::shared_ptr<TwitterRequest> self(new TwitterRequest(owner));
    self->requestToken = {oauth_token, ""};
    return self->oauth_authenticate().bind(owner);
}

// The signed URL is what gets sent; the path serves only to build the address for the trace.
platform::Promise<std::string> TwitterRequest::get(const std::string& path, const std::string& signedURL) {
    // The trace names the address without its query: the query carries the tokens.
    const std::string where = apiOrigin() + path;
    platform::HttpRequest request = platform::HttpRequest::get(signedURL);
    request.timeout(REQUEST_TIMEOUT_MS).maxBodyBytes(MAX_ANSWER_BYTES);
    return RunHttpClients::current().outsideClient().send(request, owner_).then(
        [where](const platform::HttpResponse& response) -> std::string {
            // An answer with a failing status still arrives as a response, so it is turned into an
            // error here, with the HTTP status as its code. Later steps therefore see only bodies
            // of successful answers.
            if (!response.ok()) {
                Log::warning(std::string(TRACE) + where + " rejected: HTTP status " + std::to_string(response.status));
                throw Error::named(platform::HttpClient::IO_ERROR, "HTTP status " + std::to_string(response.status),
                                   response.status);
            }
            Log::info(std::string(TRACE) + where + " resolved");
            return response.body;
        },
        [where](const Error& error) -> std::string {
            // A cancellation is passed on like any other error but is not logged as a failure.
            if (!platform::CancelToken::isCancellation(error))
                Log::warning(std::string(TRACE) + where + " rejected: " + error.name() + " " +
                             std::to_string(error.code()));
            throw error;
        });
}

// The token depends on the stage of the sign-in: null for the request token, the request token
// when it is exchanged, and the access token for the API calls made through api_request.
platform::Promise<std::string> TwitterRequest::oauth_request(const std::string& path, const Parameters& parameters,
                                                             const Credentials* token) {
    return get(path, OAuthSigner::signedURL("GET", apiOrigin() + path, parameters, consumer, token));
}

platform::Promise<nlohmann::json> TwitterRequest::api_request(const std::string& path, const Parameters& parameters) {
    return oauth_request(path, parameters, &accessToken).then([path](const std::string& text) {
        try {
            return nlohmann::json::parse(text);
        } catch (const nlohmann::json::parse_error& e) {
            // Not the parser's own text: it quotes the answer.
            throw Error::named(PARSE_ERROR, std::string(TRACE) + "the answer of " + path + " is not JSON", e.id);
        }
    });
}

// The callback address sent here is the same one that verifierOf later demands of the browser's
// return.
platform::Promise<void> TwitterRequest::getRequestToken() {
    auto self = shared_from_this();
    return oauth_request(REQUEST_TOKEN, {{"oauth_callback", OAUTH_CALLBACK}}, nullptr)
        .then([self](const std::string& answer) {
            auto token = OAuthSigner::readToken(answer);
            if (!token) throw oauthError();
            self->requestToken = *token;
        });
}

platform::Promise<std::string> TwitterRequest::oauth_authenticate() {
    const std::string url = apiOrigin() + AUTHORIZE + "?oauth_token=" + OAuthSigner::encode(requestToken.key);
    // The key is copied so that the handler compares the return with the token this wait was
    // opened for, whatever the member holds by then.
    const std::string pending = requestToken.key;
    Log::info(std::string(TRACE) + "waiting for the authorisation in the browser");
    return BrowserReturn::open(url, Error(OAUTH_CANCELLED_MESSAGE, OAUTH_CANCELLED), oauthError(), owner_)
        .then([pending](const std::vector<std::string>& arguments) -> std::string {
            bool refused = false;
            for (const auto& argument : arguments) {
                // Arguments that do not mention a verifier are passed over without counting as
                // refused. The first one that verifierOf accepts wins.
                if (argument.find(OAUTH_VERIFIER) == std::string::npos) continue;
                if (auto verifier = verifierOf(argument, pending)) {
                    Log::info(std::string(TRACE) + "the browser returned");
                    return *verifier;
                }
                // Affects only the wording of the warning; the search goes on, and without an
                // accepted argument both cases end in the same error.
                refused = true;
            }
            Log::warning(std::string(TRACE) + (refused ? "a return without this sign-in's request token was refused"
                                                       : "the return carries no verifier"));
            throw oauthError();
        });
}

platform::Promise<void> TwitterRequest::getAccessToken(const std::string& verifier) {
    auto self = shared_from_this();
    return oauth_request(ACCESS_TOKEN, {{OAUTH_VERIFIER, verifier}}, &requestToken).then([self](const std::string& answer) {
        auto token = OAuthSigner::readToken(answer);
        if (!token) throw oauthError();
        self->accessToken = *token;
        // The account's id and screen name stand in the same answer, read as they are.
        std::size_t start = 0;
        // Splits the answer at '&'. At the last part amp is set to the size, so start becomes size
        // + 1 and the loop ends. An empty answer gives one pass over an empty part, which has no
        // '=' and is skipped.
        while (start <= answer.size()) {
            std::size_t amp = answer.find('&', start);
            if (amp == std::string::npos) amp = answer.size();
            const std::string part = answer.substr(start, amp - start);
            const std::size_t eq = part.find('=');
            if (eq != std::string::npos) {
                const std::string key = part.substr(0, eq);
                const std::size_t end = part.find('=', eq + 1);
                // The value ends at a second '=' if there is one: "user_id=42" and "user_id=42=x"
                // both give "42".
                const std::string value = part.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
                // The first non-empty value is kept, so a repeated key later in the answer changes
                // nothing.
                if (key == "user_id" && self->user_id.empty()) self->user_id = value;
                if (key == "screen_name" && self->screen_name.empty()) self->screen_name = value;
            }
            start = amp + 1;
        }
        // The profile and ID requests are all made for this user ID, so the sign-in cannot go on
        // without it. A missing screen name is accepted and stays empty.
        if (self->user_id.empty()) throw oauthError();
    });
}

// Name and picture are optional and become empty text when absent; only an answer that is not a
// JSON object fails.
platform::Promise<void> TwitterRequest::getUser() {
    auto self = shared_from_this();
    return api_request(USERS_SHOW, {{"user_id", user_id}}).then([self](const nlohmann::json& user) {
        const std::string where = std::string(TRACE) + USERS_SHOW;
        if (!user.is_object()) throw Error::named(PARSE_ERROR, where + ": the answer is not an object");
        self->user_name = ValueConversion::optionalText(user, "name", where).value_or("");
        self->profile_image_url = biggerPicture(ValueConversion::optionalText(user, "profile_image_url", where).value_or(""));
    });
}

platform::Promise<void> TwitterRequest::getIds(const std::string& path, std::vector<std::string>* into) {
    // The list of seen cursors serves one ID list at a time. Left uncleared, it would already hold
    // "-1" and other cursors of the previous list.
    cursorsSeen_.clear();
    return getIdPage(path, into, "-1", 1);
}

// Fetches one page, appends its IDs and calls itself for the next, so the returned promise settles
// only after the last page. Cursors running "-1", "15", "0" mean two requests, as "0" marks the
// end. The target list is a member of the same object, which the captured self keeps alive.
platform::Promise<void> TwitterRequest::getIdPage(const std::string& path, std::vector<std::string>* into,
                                                  const std::string& cursor, int pages) {
    auto self = shared_from_this();
    cursorsSeen_.push_back(cursor);
    return api_request(path, {{"user_id", user_id}, {"stringify_ids", "true"}, {"cursor", cursor}})
        .then([self, path, into, pages](const nlohmann::json& page) {
            const std::string where = std::string(TRACE) + path;
            if (!page.is_object()) throw Error::named(PARSE_ERROR, where + ": the answer is not an object");
            // Absent or null "ids" count as an empty page, while any other type than an array is
            // an error.
            if (const auto* ids = ValueConversion::member(page, "ids"); ids && !ids->is_null()) {
                if (!ids->is_array()) throw Error::named(PARSE_ERROR, where + ": \"ids\" must be an array");
                for (const auto& id : *ids) {
                    if (!id.is_string()) throw Error::named(PARSE_ERROR, where + ": \"ids\" must hold text");
                    into->push_back(id.get<std::string>());
                }
            }
            // A page without a next cursor is taken as the last one.
            const std::string next = ValueConversion::optionalText(page, "next_cursor_str", where).value_or("0");
            if (next == "0") return platform::Promise<void>::resolved();
            const auto& seen = self->cursorsSeen_;
            // The cursor of the current page is in the list already, so a page that points to
            // itself is caught as well as a longer cycle.
            if (std::find(seen.begin(), seen.end(), next) != seen.end())
                throw Error::named(PARSE_ERROR, where + ": a cursor came twice");
            // The page numbered MAX_ID_PAGES is still accepted if it is the last. If it names
            // another page the sign-in fails, and no shortened list is passed off as complete.
            if (pages >= MAX_ID_PAGES) throw Error::named(PARSE_ERROR, where + ": more pages than are taken");
            return self->getIdPage(path, into, next, pages + 1);
        });
}

TwitterRequest::Result TwitterRequest::result() const {
    return {mutualIds(friends_ids, follower_ids), user_name, user_id, screen_name, profile_image_url};
}

// Accepts a link only if it returns to the callback address, has text after the verifier's name
// and carries the pending request token. Every other link gives nullopt, including one that cannot
// be parsed or decoded, so the caller can go on to its next argument.
std::optional<std::string> TwitterRequest::verifierOf(const std::string& link, const std::string& pendingToken) {
    if (!BrowserReturn::isReturnTo(link, OAUTH_CALLBACK)) return std::nullopt;
    const std::size_t at = link.find(OAUTH_VERIFIER);
    if (at == std::string::npos) return std::nullopt;
    // The extra 1 steps over the character after the name, the '=' of the parameter. If nothing
    // follows, the link has no verifier to offer.
    const std::size_t from = at + std::strlen(OAUTH_VERIFIER) + 1;
    if (from >= link.size()) return std::nullopt;
    std::vector<URLParameter> parameters;
    try {
        parameters = parseURLParameter(link);
    } catch (const Error&) {
        return std::nullopt;
    }
    const auto token = std::find_if(parameters.begin(), parameters.end(),
                                    [](const URLParameter& p) { return p.key == "oauth_token"; });
    if (token == parameters.end() || !token->value) return std::nullopt;
    try {
        // The value is decoded before it is compared, because oauth_authenticate keeps the pending
        // key in plain form and encodes it only for the URL. This ties the return to the sign-in
        // that is waiting.
        if (OAuthSigner::decode(*token->value) != pendingToken) return std::nullopt;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    return link.substr(from);
}

std::string TwitterRequest::biggerPicture(const std::string& url) {
    static const std::string normal = "_normal";
    // Only the last "_normal" is replaced, and what follows it is kept: "a_normal.png" becomes
    // "a_bigger.png". An address without it, the empty one included, comes back unchanged.
    const std::size_t at = url.rfind(normal);
    if (at == std::string::npos) return url;
    return url.substr(0, at) + "_bigger" + url.substr(at + normal.size());
}

std::vector<std::string> TwitterRequest::mutualIds(const std::vector<std::string>& followed,
                                                   const std::vector<std::string>& followers) {
    // The set makes each lookup take constant time on average, which matters for long lists. The
    // result follows the order of the followed list: followed 1, 2, 3 and followers 3, 1 give 1,
    // 3.
    const std::unordered_set<std::string> back(followers.begin(), followers.end());
    std::vector<std::string> out;
    for (const auto& id : followed)
        if (back.count(id)) out.push_back(id);
    return out;
}

}  // namespace rabbit
