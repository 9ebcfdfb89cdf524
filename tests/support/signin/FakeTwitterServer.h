// FakeTwitterServer: a loopback stand-in for the social network's OAuth 1.0a endpoints, its
// authorisation page and the API calls of the friend import, on a real HTTPS server
// (HttpsTestServer). It checks every signed call the way the network does: the consumer key,
// the HMAC-SHA1 signature under the consumer secret and the secret of the token it issued, a
// fresh nonce and a timestamp near now; and each leg's own parameters (the callback, the
// verifier the page gave for that request token, the access token, the user id, the cursor).
// A call that fails a check is answered 401 or 400 and its fault recorded in problems().
//
// The authorisation page (GET oauth/authorize?oauth_token=T) answers a request token it knows
// with a redirect to "zembrola://verify?oauth_token=T&oauth_verifier=V", as the network does
// once the player has allowed the app. Id lists are served in pages with made-up cursors.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/http/OAuthSigner.h"
#include "support/https/HttpsTestServer.h"

namespace testsupport {

class FakeTwitterServer {
public:
    struct Account {
        std::string id = "783214";
        std::string screen_name = "usagi_jump";
        std::string name = "Usagi";
        std::string profile_image_url = "https://pbs.example.com/profile_images/42/usagi_normal.png";
    };
    using Pages = std::vector<std::vector<std::string>>;

    explicit FakeTwitterServer(platform::OAuthSigner::Credentials consumer);

    // "https://127.0.0.1:<port>/": the API origin the game must be configured with.
    std::string origin() const;

    void setAccount(Account account);
    // The pages of the followed and the follower ids (none: one empty page).
    void setFriendPages(Pages pages);
    void setFollowerPages(Pages pages);
    // The last page of the followed ids points back at the second one instead of ending.
    void setFriendCursorLoop(bool on);
    // Calls to `path` ("1.1/users/show.json") from its `fromCall`-th on are answered with this
    // status and body instead.
    void failPath(const std::string& path, int status, std::string body, int fromCall = 1);
    // A request token made elsewhere (by the game server), which the page will authorise.
    std::string issueRequestToken();

    // The path of every request, in order of arrival (no query).
    std::vector<std::string> paths() const;
    // The cursors asked for of one id list, in order.
    std::vector<std::string> cursorsAsked(const std::string& path) const;
    std::vector<std::string> problems() const;
    std::vector<HttpsTestServer::Received> received() const { return server_.received(); }
    // The verifier the page gave for a request token (empty while it has not been authorised).
    std::string verifierFor(const std::string& requestToken) const;
    // The access token issued, once one has been.
    std::optional<platform::OAuthSigner::Credentials> accessToken() const;

private:
    using Params = std::vector<platform::OAuthSigner::Parameter>;
    void route();
    // The signed call's parameters without the signature, or nothing (with the answer set and
    // a problem recorded) when its signature does not hold.
    std::optional<Params> verified(const httplib::Request& req, httplib::Response& res, bool needToken,
                                   std::string* tokenKey);
    bool failed(const std::string& path, httplib::Response& res);
    void refuse(httplib::Response& res, int status, const std::string& problem);
    void serveIds(const httplib::Request& req, httplib::Response& res, const std::string& path);
    static std::string random();

    platform::OAuthSigner::Credentials consumer_;
    mutable std::mutex mutex_;
    Account account_;
    Pages friends_{{}};
    Pages followers_{{}};
    bool friendLoop_ = false;
    struct Failure {
        int status;
        std::string body;
        int fromCall;
    };
    std::map<std::string, Failure> failures_;
    std::map<std::string, int> calls_;
    std::map<std::string, std::string> requestTokens_;  // key -> secret
    std::map<std::string, std::string> verifiers_;  // request token -> verifier
    std::optional<platform::OAuthSigner::Credentials> access_;
    std::set<std::string> nonces_;
    std::vector<std::string> paths_;
    std::map<std::string, std::vector<std::string>> cursors_;
    std::vector<std::string> problems_;
    HttpsTestServer server_;
};

}  // namespace testsupport
