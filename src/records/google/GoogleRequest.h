// GoogleRequest: an OAuth 2.0 authorisation code of the player's platform account, for the
// game service's scope, through the system browser. The provider sends the browser to a page of
// the game server, which hands the code back through the app's link scheme; the game passes the
// code on to the game server, which does the exchange (the game holds no client secret).
//
// Each call works on a fresh instance. The client id and the provider's accounts origin are
// settings. Every sign-in draws a random `state` and sends it with the authorisation; the link
// comes from outside the program (any program can open the scheme), so a return that does not
// carry this sign-in's state is refused. Traces never carry the code or the state.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class GoogleRequest {
public:
    static constexpr const char* OAUTH_CALLBACK = "zembrola://google_oauth";
    static constexpr const char* OAUTH_VERIFIER = "code";
    static constexpr const char* STATE = "state";
    // The authorisation endpoint's path on the accounts origin, and the game server's page the
    // provider returns to.
    static constexpr const char* AUTHORIZE_PATH = "o/oauth2/auth";
    static constexpr const char* REDIRECT_PAGE = "snsredirect/google.oauth2callback.php";
    static constexpr const char* SCOPE = "https://www.googleapis.com/auth/games";

    // Settings: the client id (digits, "-", 32 lower-case letters and digits, then the
    // provider's suffix) and the accounts host's HTTPS origin ending in "/".
    static constexpr const char* CLIENT_ID_SETTING = "GOOGLE_CLIENT_ID";
    static constexpr const char* ACCOUNTS_ORIGIN_SETTING = "GOOGLE_ACCOUNTS_ORIGIN";
    static constexpr const char* DEFAULT_ACCOUNTS_ORIGIN = "https://accounts.google.com/";
    static constexpr const char* CLIENT_ID_SUFFIX = ".apps.googleusercontent.com";

    static constexpr int OAUTH_ERROR = 4106;  // "Google OAuth Error": no acceptable return
    static constexpr int OAUTH_CANCELLED = 4107;  // "Google OAuth Cancelled": the screen was tapped
    static constexpr int NOT_AVAILABLE = 4108;  // "Google OAuth Not Available": settings missing
    static constexpr const char* OAUTH_ERROR_MESSAGE = "Google OAuth Error";
    static constexpr const char* OAUTH_CANCELLED_MESSAGE = "Google OAuth Cancelled";
    static constexpr const char* NOT_AVAILABLE_MESSAGE = "Google OAuth Not Available";

    // Random bytes of a state (written as twice as many hexadecimal digits).
    static constexpr std::size_t STATE_BYTES = 16;

    // Whether the client id is set in its form and the accounts origin is sane.
    static bool available();

    // Opens the authorisation in the browser on a later turn and resolves with the code of the
    // first return through the link scheme; the wait ends when `owner` is cancelled.
    static platform::Promise<std::string> authenticate(const platform::CancelToken& owner = {});

    // The authorisation address: client_id, redirect_uri, scope, response_type "code",
    // approval_prompt "force", access_type "offline", written as they stand, then `state`.
    // Throws std::invalid_argument naming a setting that is missing or not in its form.
    static std::string AUTHORIZE(const std::string& state);
    // The code of a return link for this sign-in: the first "code" of its query (not decoded),
    // when the link is a return to OAUTH_CALLBACK whose "state" is `state`; else nothing.
    static std::optional<std::string> codeOf(const std::string& link, const std::string& state);
};

}  // namespace rabbit
