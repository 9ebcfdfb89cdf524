// TwitterRequest: the sign-in to the social network with three-legged OAuth 1.0a (the
// authorisation in the system browser, the return through the app's link scheme), and what the
// friend import reads with it: the account's id, names and picture, and the ids of the accounts
// it follows that follow it back.
//
// Two operations, each on a fresh instance that lives for the one call: `fetch`, the whole road
// (the friend menu's link), and `authenticate`, the browser step alone for a request token the
// game server made (the takeover through the social network). A step that fails ends the road.
//
// The consumer key and secret and the API's origin are settings, never written to a trace; the
// traces name each request's address without its query and how it ended, never a token, a
// key, a secret, a verifier or an answer body. The return link comes from outside the program
// (any program can open the link scheme): one that does not carry the pending request token is
// refused.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/http/OAuthSigner.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class TwitterRequest : public std::enable_shared_from_this<TwitterRequest> {
public:
    // Paths on the API's origin.
    static constexpr const char* REQUEST_TOKEN = "oauth/request_token";
    static constexpr const char* AUTHORIZE = "oauth/authorize";
    static constexpr const char* ACCESS_TOKEN = "oauth/access_token";
    static constexpr const char* USERS_SHOW = "1.1/users/show.json";
    static constexpr const char* FRIENDS_IDS = "1.1/friends/ids.json";
    static constexpr const char* FOLLOWER_IDS = "1.1/followers/ids.json";
    static constexpr const char* OAUTH_CALLBACK = "zembrola://verify";
    static constexpr const char* OAUTH_VERIFIER = "oauth_verifier";

    // Settings: the application's consumer key (25 letters and digits) and secret (50), and the
    // API's HTTPS origin ending in "/".
    static constexpr const char* CONSUMER_KEY_SETTING = "TWITTER_CONSUMER_KEY";
    static constexpr const char* CONSUMER_SECRET_SETTING = "TWITTER_CONSUMER_SECRET";
    static constexpr const char* API_ORIGIN_SETTING = "TWITTER_API_ORIGIN";
    static constexpr const char* DEFAULT_API_ORIGIN = "https://api.twitter.com/";
    static constexpr std::size_t CONSUMER_KEY_LENGTH = 25;
    static constexpr std::size_t CONSUMER_SECRET_LENGTH = 50;

    // Error codes of the rejected promises (a failed request rejects with the transport's
    // error instead: its text and number, or "HTTP status N" and N for an error status).
    static constexpr int OAUTH_ERROR = 4000;  // "Twitter OAuth Error": no acceptable return
    static constexpr int OAUTH_CANCELLED = 4001;  // "Twitter OAuth Cancelled": the screen was tapped
    static constexpr int NOT_AVAILABLE = 4002;  // "Twitter OAuth Not Available": settings missing
    static constexpr const char* OAUTH_ERROR_MESSAGE = "Twitter OAuth Error";
    static constexpr const char* OAUTH_CANCELLED_MESSAGE = "Twitter OAuth Cancelled";
    static constexpr const char* NOT_AVAILABLE_MESSAGE = "Twitter OAuth Not Available";

    // A request that has not been answered in full by then fails like a broken connection.
    static constexpr double REQUEST_TIMEOUT_MS = 30000;
    // The largest answer body taken (a page of 5000 ids is about 100 kB).
    static constexpr std::uint64_t MAX_ANSWER_BYTES = 4 << 20;
    // Pages of one id list taken at most (a million ids); a server that never ends its cursors,
    // or sends one cursor twice, fails the road instead of holding it for ever.
    static constexpr int MAX_ID_PAGES = 200;

    // What `fetch` gives: the arguments of the friend registration, in its order.
    struct Result {
        // The accounts the player follows that follow back, in the order of the followed list.
        std::vector<std::string> mutual;
        std::string name;  // the display name of the user lookup
        std::string twitter_id;  // the access-token answer's user_id
        std::string screen_name;  // the access-token answer's screen_name
        std::string profile_image_url;  // the larger picture of the account
    };

    // Whether the consumer key and secret are set in their form (and the API origin is sane):
    // without them the friend link says it is not available and `fetch` rejects at once.
    static bool available();
    // The API's origin from its setting (checked as `available` does; throws when it is not).
    static std::string apiOrigin();

    // The whole road: request token, browser authorisation, access token, user lookup, followed
    // ids, follower ids, mutual ids. Requests go out with `owner` and the wait for the browser
    // ends when it is cancelled.
    static platform::Promise<Result> fetch(const platform::CancelToken& owner = {});
    // The browser authorisation alone for a request token made elsewhere (with an empty
    // secret); resolves with the verifier text of the return.
    static platform::Promise<std::string> authenticate(const std::string& oauth_token,
                                                       const platform::CancelToken& owner = {});

    // The verifier of a return link for the pending request token: the text behind
    // "oauth_verifier" and the one character after it, up to the end of the link, not decoded.
    // Nothing for a link that is no return to OAUTH_CALLBACK, carries no verifier (or an empty
    // one), or whose oauth_token is not `pendingToken`.
    static std::optional<std::string> verifierOf(const std::string& link, const std::string& pendingToken);
    // The larger picture of an account: the last "_normal" of the address becomes "_bigger"; an
    // address without one is kept as it is.
    static std::string biggerPicture(const std::string& url);
    // Every id of `followed`, in that order, that also occurs in `followers`.
    static std::vector<std::string> mutualIds(const std::vector<std::string>& followed,
                                              const std::vector<std::string>& followers);

private:
    using Credentials = platform::OAuthSigner::Credentials;
    using Parameters = std::vector<platform::OAuthSigner::Parameter>;

    explicit TwitterRequest(platform::CancelToken owner);
    // Whether the API origin's setting is sane (a line names the setting when it is not).
    static bool originConfigured();

    // A token call (resolves with the answer text) and an API call signed with the access token
    // (resolves with the parsed answer).
    platform::Promise<std::string> oauth_request(const std::string& path, const Parameters& parameters,
                                                 const Credentials* token);
    platform::Promise<nlohmann::json> api_request(const std::string& path, const Parameters& parameters);
    platform::Promise<std::string> get(const std::string& path, const std::string& signedURL);

    platform::Promise<void> getRequestToken();
    platform::Promise<std::string> oauth_authenticate();
    platform::Promise<void> getAccessToken(const std::string& verifier);
    platform::Promise<void> getUser();
    // Appends every page of one id list, starting at cursor "-1".
    platform::Promise<void> getIds(const std::string& path, std::vector<std::string>* into);
    platform::Promise<void> getIdPage(const std::string& path, std::vector<std::string>* into,
                                      const std::string& cursor, int pages);
    Result result() const;

    std::vector<std::string> friends_ids;
    std::vector<std::string> follower_ids;
    Credentials consumer;
    Credentials requestToken;
    Credentials accessToken;
    std::string user_id;
    std::string user_name;
    std::string screen_name;
    std::string profile_image_url;
    std::vector<std::string> cursorsSeen_;
    platform::CancelToken owner_;
};

}  // namespace rabbit
