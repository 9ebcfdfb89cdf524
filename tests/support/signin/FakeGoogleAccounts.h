// FakeGoogleAccounts: a loopback stand-in for the platform account's OAuth 2.0 authorisation
// page and for the game server's return page, on one real HTTPS server (HttpsTestServer), so a
// test points both the accounts origin and the game server origin at it.
//
// GET o/oauth2/auth checks the members of the authorisation (client id, the game server's return
// page as redirect_uri, the game service's scope, "code", "force", "offline", a state) and, once
// the player has "allowed" it, redirects to redirect_uri with "state" and "code" in its query as
// the provider does; GET snsredirect/google.oauth2callback.php hands its query on to
// "zembrola://google_oauth" as the game server's page does. A check that fails answers 400 and
// is recorded in problems().
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "support/https/HttpsTestServer.h"

namespace testsupport {

class FakeGoogleAccounts {
public:
    explicit FakeGoogleAccounts(std::string clientId);

    // "https://127.0.0.1:<port>/".
    std::string origin() const;
    // The code the page gives (as it stands in the query, escapes included).
    void setCode(std::string code);
    // The return page's query puts "code" first, or leaves out the state.
    void setCodeFirst(bool on);
    void setDropState(bool on);

    std::vector<std::string> problems() const;
    std::vector<HttpsTestServer::Received> received() const { return server_.received(); }

private:
    void route();

    std::string clientId_;
    mutable std::mutex mutex_;
    std::string code_ = "4/0AbCdEf";
    bool codeFirst_ = false;
    bool dropState_ = false;
    std::vector<std::string> problems_;
    HttpsTestServer server_;
};

}  // namespace testsupport
