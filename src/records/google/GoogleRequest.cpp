/*
 * Runs the browser sign-in and resolves with the authorisation code. The settings are checked
 * while the address is built, and a bad one rejects the promise before a browser opens. A random
 * state goes out in the address and is held by the last step, which accepts a code only from a
 * return link carrying the same state. The caller then sees one of three error codes: not
 * available, cancelled or failed.
 */
#include "google/GoogleRequest.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/BrowserReturn.h"
#include "net/URLDefines.h"
#include "platform/codec/Hex.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/files/Settings.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "utils/parseURLParameter.h"

namespace rabbit {

namespace {

using platform::Error;
using platform::Log;

constexpr const char* TRACE = "[GoogleRequest] ";
constexpr std::size_t CLIENT_KEY_LENGTH = 32;

// Digits, "-", 32 lower-case letters and digits, the provider's suffix: nothing in it can break
// out of the query it is written into unencoded.
bool validClientId(const std::string& id) {
    const std::string suffix = GoogleRequest::CLIENT_ID_SUFFIX;
    // The "<=" also refuses an id that is the suffix alone.
    if (id.size() <= suffix.size() || id.compare(id.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    const std::string head = id.substr(0, id.size() - suffix.size());
    const std::size_t dash = head.find('-');
    // The first dash splits the head: "12-" plus 32 characters has size 35 and dash 2, and 35 - 2
    // - 1 = 32 passes. A further dash lands in the key part and fails the check below.
    if (dash == 0 || dash == std::string::npos || head.size() - dash - 1 != CLIENT_KEY_LENGTH) return false;
    // Taking unsigned char matters: std::isdigit is undefined for negative char values.
    const auto digit = [](unsigned char c) { return std::isdigit(c) != 0; };
    const auto key = [](unsigned char c) { return std::isdigit(c) != 0 || (c >= 'a' && c <= 'z'); };
    return std::all_of(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(dash), digit) &&
           std::all_of(head.begin() + static_cast<std::ptrdiff_t>(dash) + 1, head.end(), key);
}

// Throws std::invalid_argument, the type that both available() and authenticate() catch; another
// type would escape them.
std::string clientId() {
    const std::string id = platform::Settings::get(GoogleRequest::CLIENT_ID_SETTING);
    if (!validClientId(id))
        throw std::invalid_argument(std::string(TRACE) + "the setting " + GoogleRequest::CLIENT_ID_SETTING +
                                    (id.empty() ? " is not set" : " is not a client id of the provider's form") +
                                    ": the platform-account sign-in is not available");
    return id;
}

std::string accountsOrigin() {
    const std::string origin =
        platform::Settings::get(GoogleRequest::ACCOUNTS_ORIGIN_SETTING, GoogleRequest::DEFAULT_ACCOUNTS_ORIGIN);
    if (origin.rfind("https://", 0) != 0 || origin.size() <= 9 || origin.back() != '/')
        throw std::invalid_argument(std::string(TRACE) + "the setting " + GoogleRequest::ACCOUNTS_ORIGIN_SETTING +
                                    " must be an https address ending in \"/\"");
    return origin;
}

// Shared by a failed browser return and a return without a usable code, so callers handle both
// alike.
Error oauthError() { return Error(GoogleRequest::OAUTH_ERROR_MESSAGE, GoogleRequest::OAUTH_ERROR); }

}  // namespace

// Throws when either setting is unusable. The state is appended unencoded, which works because
// authenticate() passes hex digits only.
std::string GoogleRequest::AUTHORIZE(const std::string& state) {
    return accountsOrigin() + AUTHORIZE_PATH + "?client_id=" + clientId() +
           "&redirect_uri=" + URLDefines::onGameServer(REDIRECT_PAGE) + "&scope=" + SCOPE +
           "&response_type=code&approval_prompt=force&access_type=offline&" + STATE + "=" + state;
}

// Makes the same setting checks as building the address, so a false here means authenticate()
// would reject as not available under the same settings.
bool GoogleRequest::available() {
    try {
        accountsOrigin();
        clientId();
        return true;
    } catch (const std::invalid_argument& e) {
        Log::info(e.what());
        return false;
    }
}

platform::Promise<std::string> GoogleRequest::authenticate(const platform::CancelToken& owner) {
    std::string url;
    // Drawn anew for each sign-in, so a link left over from an earlier attempt does not match.
    const std::string state = platform::Hex::encode(platform::SecureRandom::bytes(STATE_BYTES));
    try {
        url = AUTHORIZE(state);
    } catch (const std::invalid_argument& e) {
        Log::info(e.what());
        // A settings fault arrives as a rejected promise, not as an exception, so the caller has
        // one error path for it.
        return platform::Promise<std::string>::rejected(Error(NOT_AVAILABLE_MESSAGE, NOT_AVAILABLE));
    }
    // The browser opens on a later turn, after the caller's own step has ended.
    return platform::Promise<void>::resolved()
        .bind(owner)
        .then([url, owner] {
            Log::info(std::string(TRACE) + "waiting for the authorisation in the browser");
            return BrowserReturn::open(url, Error(OAUTH_CANCELLED_MESSAGE, OAUTH_CANCELLED), oauthError(), owner);
        })
        .then([state](const std::vector<std::string>& arguments) -> std::string {
            // The first argument that yields a code wins; the others are passed over, since a
            // return may carry unrelated arguments.
            for (const auto& argument : arguments) {
                if (auto code = codeOf(argument, state)) {
                    Log::info(std::string(TRACE) + "the browser returned");
                    return *code;
                }
            }
            Log::warning(std::string(TRACE) + "the return carries no code for this sign-in");
            // Throwing inside the step rejects the promise handed to the caller.
            throw oauthError();
        });
}

// Gives nothing for a link to another target, an unreadable query, an absent or empty code, or a
// state that differs.
std::optional<std::string> GoogleRequest::codeOf(const std::string& link, const std::string& state) {
    if (!BrowserReturn::isReturnTo(link, OAUTH_CALLBACK)) return std::nullopt;
    std::vector<URLParameter> parameters;
    try {
        parameters = parseURLParameter(link);
    } catch (const Error&) {
        return std::nullopt;  // a query that cannot be split holds no code
    }
    // When a key is repeated, the first occurrence counts.
    const auto first = [&](const char* key) {
        return std::find_if(parameters.begin(), parameters.end(), [key](const URLParameter& p) { return p.key == key; });
    };
    const auto code = first(OAUTH_VERIFIER);
    const auto given = first(STATE);
    // Tested before the state, so a return that simply has no code does not log the state warning.
    if (code == parameters.end() || !code->value || code->value->empty()) return std::nullopt;
    if (given == parameters.end() || !given->value || *given->value != state) {
        Log::warning(std::string(TRACE) + "a return without this sign-in's state was refused");
        return std::nullopt;
    }
    return *code->value;
}

}  // namespace rabbit
