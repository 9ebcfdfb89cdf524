/*
 * Plays the server's side of an OAuth 1.0a sign-in and of the signed calls that follow it. A
 * request token is issued, the authorisation page ties a verifier to it, and the exchange trades
 * the two for the access token that the user and id list calls must carry. A signed call has its
 * path recorded, then meets any scripted failure, then the signature checks, then the checks of
 * its own parameters, so the first one that fails decides the answer. Handlers and test share the
 * tokens, nonces, counters and records under one mutex.
 */
#include "support/signin/FakeTwitterServer.h"

#include <chrono>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/codec/Hex.h"
#include "platform/crypto/SecureRandom.h"

namespace testsupport {

namespace {

using platform::OAuthSigner;

// How far a request's timestamp may be from the server's clock.
constexpr long long CLOCK_SKEW_SECONDS = 300;

// Page 0 is asked for with "-1", page 1 with 1600000000000007919, page 2 with 1600000000000015838.
// Numbers this large do not fit a double exactly, so a client that reads the cursor as a double
// sends back one that matches no page.
std::string cursorOf(std::size_t page) {
    return page == 0 ? "-1" : std::to_string(1600000000000000000LL + static_cast<long long>(page) * 7919);
}

// The first parameter of that name wins. An absent one gives nullopt, which compares unequal to
// any string, so the checks below refuse it without a separate test.
std::optional<std::string> param(const std::vector<OAuthSigner::Parameter>& params, const std::string& name) {
    for (const auto& [n, v] : params)
        if (n == name) return v;
    return std::nullopt;
}

// Drops the leading "/", so the result has the same form as the paths given to failPath and
// recorded in paths_.
std::string pathOf(const httplib::Request& req) { return req.path.empty() ? "" : req.path.substr(1); }

}  // namespace

FakeTwitterServer::FakeTwitterServer(OAuthSigner::Credentials consumer) : consumer_(std::move(consumer)) { route(); }

std::string FakeTwitterServer::origin() const { return server_.url("/"); }

void FakeTwitterServer::setAccount(Account account) {
    std::lock_guard lock(mutex_);
    account_ = std::move(account);
}

void FakeTwitterServer::setFriendPages(Pages pages) {
    std::lock_guard lock(mutex_);
    // No pages become one empty page, so page 0 exists and a first call with cursor "-1" has an
    // answer.
    friends_ = pages.empty() ? Pages{{}} : std::move(pages);
}

void FakeTwitterServer::setFollowerPages(Pages pages) {
    std::lock_guard lock(mutex_);
    followers_ = pages.empty() ? Pages{{}} : std::move(pages);
}

void FakeTwitterServer::setFriendCursorLoop(bool on) {
    std::lock_guard lock(mutex_);
    friendLoop_ = on;
}

void FakeTwitterServer::failPath(const std::string& path, int status, std::string body, int fromCall) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier failure of the same path. The call counter is not reset, so fromCall
    // counts from the server's start, not from this call.
    failures_[path] = {status, std::move(body), fromCall};
}

std::string FakeTwitterServer::issueRequestToken() {
    std::lock_guard lock(mutex_);
    const std::string key = random();
    // The secret is empty, so a call made with this token must be signed with the consumer secret
    // and an empty token secret.
    requestTokens_[key] = "";
    return key;
}

std::vector<std::string> FakeTwitterServer::paths() const {
    std::lock_guard lock(mutex_);
    return paths_;
}

std::vector<std::string> FakeTwitterServer::cursorsAsked(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = cursors_.find(path);
    return it == cursors_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> FakeTwitterServer::problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}

std::string FakeTwitterServer::verifierFor(const std::string& requestToken) const {
    std::lock_guard lock(mutex_);
    auto it = verifiers_.find(requestToken);
    // Also empty again after the exchange, which erases the verifier.
    return it == verifiers_.end() ? "" : it->second;
}

std::optional<OAuthSigner::Credentials> FakeTwitterServer::accessToken() const {
    std::lock_guard lock(mutex_);
    return access_;
}

// Twelve bytes become 24 hex digits, which need no escaping in a query or a form body.
std::string FakeTwitterServer::random() { return platform::Hex::encode(platform::SecureRandom::bytes(12)); }

// Expects the caller to hold mutex_, since it appends to problems_. The body is the same for every
// status.
void FakeTwitterServer::refuse(httplib::Response& res, int status, const std::string& problem) {
    problems_.push_back(problem);
    res.status = status;
    res.set_content("{\"errors\":[{\"code\":32,\"message\":\"Could not authenticate you.\"}]}", "application/json");
}

bool FakeTwitterServer::failed(const std::string& path, httplib::Response& res) {
    // Counted before the lookup, so calls made before a failure is set count too. With fromCall 2,
    // the first call goes on to the checks and the second and later ones get the scripted answer.
    // Such a call is not verified, so it uses up no nonce and records no problem.
    const int call = ++calls_[path];
    auto it = failures_.find(path);
    if (it == failures_.end() || call < it->second.fromCall) return false;
    res.status = it->second.status;
    res.set_content(it->second.body, "application/json");
    return true;
}

// Runs under the handler's lock, and stops at the first check that fails. It writes tokenKey once
// the token is known, before the signature is compared, so callers use it only when parameters are
// returned.
std::optional<FakeTwitterServer::Params> FakeTwitterServer::verified(const httplib::Request& req,
                                                                     httplib::Response& res, bool needToken,
                                                                     std::string* tokenKey) {
    const std::string path = pathOf(req);
    // origin() ends in "/", so the target's own leading "/" is dropped before the two are joined.
    Params params = OAuthSigner::queryParameters(origin() + req.target.substr(1));
    std::optional<std::string> signature;
    // The signature cannot cover itself, so it is kept out of the list from which the base string
    // is built.
    Params rest;
    for (auto& p : params) {
        if (p.first == "oauth_signature")
            signature = p.second;
        else
            rest.push_back(p);
    }
    // The comma runs refuse for its effect and then makes nullopt the returned value.
    if (!signature) return refuse(res, 401, path + ": no signature"), std::nullopt;
    if (param(rest, "oauth_consumer_key") != consumer_.key) return refuse(res, 401, path + ": consumer key"), std::nullopt;
    if (param(rest, "oauth_signature_method") != "HMAC-SHA1")
        return refuse(res, 401, path + ": signature method"), std::nullopt;
    const auto nonce = param(rest, "oauth_nonce");
    // insert reports false for a nonce already seen. One set serves all signed endpoints, and a
    // nonce is spent here even when a later check fails, so a retry needs a new one.
    if (!nonce || nonce->empty() || !nonces_.insert(*nonce).second)
        return refuse(res, 401, path + ": nonce missing or used twice"), std::nullopt;
    const auto timestamp = param(rest, "oauth_timestamp");
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // atoll turns text that is no number into 0, which lies far outside the 300 seconds and is
    // refused as well.
    if (!timestamp || std::llabs(std::atoll(timestamp->c_str()) - now) > CLOCK_SKEW_SECONDS)
        return refuse(res, 401, path + ": timestamp"), std::nullopt;
    std::string tokenSecret;
    const auto token = param(rest, "oauth_token");
    // The token must be there exactly when the endpoint needs it: a request_token call that
    // carries one is refused too.
    if (needToken != token.has_value()) return refuse(res, 401, path + ": token present or missing"), std::nullopt;
    if (token) {
        // Either kind of token is accepted here, each with its own secret. The API handlers
        // therefore compare the key with the access token afterwards, or a request token would get
        // through.
        if (auto it = requestTokens_.find(*token); it != requestTokens_.end())
            tokenSecret = it->second;
        else if (access_ && access_->key == *token)
            tokenSecret = access_->secret;
        else
            return refuse(res, 401, path + ": unknown token"), std::nullopt;
        *tokenKey = *token;
    }
    // The address is signed without its query, whose parameters go in separately through rest.
    const std::string base = OAuthSigner::signatureBaseString("GET", origin() + path, rest);
    if (OAuthSigner::signature(base, consumer_.secret, tokenSecret) != *signature)
        return refuse(res, 401, path + ": signature does not hold"), std::nullopt;
    return rest;
}

// Each handler holds mutex_ for its whole run, and the private helpers rely on that. The mutex is
// not recursive, so a handler must not call the public methods that lock, such as
// issueRequestToken; origin() takes no lock and may be used.
void FakeTwitterServer::route() {
    server_.get("/oauth/request_token", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        paths_.push_back("oauth/request_token");
        if (failed("oauth/request_token", res)) return;
        std::string unused;
        auto params = verified(req, res, false, &unused);
        if (!params) return;
        if (param(*params, "oauth_callback") != "zembrola://verify")
            return refuse(res, 401, "oauth/request_token: callback");
        const std::string key = random(), secret = random();
        requestTokens_[key] = secret;
        res.set_content("oauth_token=" + key + "&oauth_token_secret=" + secret + "&oauth_callback_confirmed=true",
                        "text/html");
    });
    server_.get("/oauth/authorize", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        paths_.push_back("oauth/authorize");
        if (failed("oauth/authorize", res)) return;
        // A browser opens this page, so there is no signature to verify; knowing the request token
        // is enough.
        const auto token = param(OAuthSigner::queryParameters(origin() + req.target.substr(1)), "oauth_token");
        if (!token || !requestTokens_.count(*token)) {
            res.status = 400;
            res.set_content("This page is no longer valid.", "text/plain");
            return;
        }
        // Loading the page again for the same token gives the same verifier, so an earlier
        // redirect stays usable until the exchange.
        std::string& verifier = verifiers_[*token];
        if (verifier.empty()) verifier = random();
        res.status = 302;
        res.set_header("Location", "zembrola://verify?oauth_token=" + *token + "&oauth_verifier=" + verifier);
    });
    server_.get("/oauth/access_token", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        paths_.push_back("oauth/access_token");
        if (failed("oauth/access_token", res)) return;
        std::string token;
        auto params = verified(req, res, true, &token);
        if (!params) return;
        auto v = verifiers_.find(token);
        // A token the page has not authorised has no verifier and is refused here, even though its
        // signature held.
        if (v == verifiers_.end() || param(*params, "oauth_verifier") != v->second)
            return refuse(res, 401, "oauth/access_token: verifier");
        // A request token is exchanged once.
        requestTokens_.erase(token);
        // With both entries gone, a second exchange of the token already ends in verified() as an
        // unknown token.
        verifiers_.erase(v);
        // There is one access token at a time: a later sign-in replaces it, and calls with the
        // earlier one are then refused.
        access_ = OAuthSigner::Credentials{random(), random()};
        res.set_content("oauth_token=" + access_->key + "&oauth_token_secret=" + access_->secret +
                            "&user_id=" + account_.id + "&screen_name=" + account_.screen_name,
                        "text/html");
    });
    server_.get("/1.1/users/show.json", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        paths_.push_back("1.1/users/show.json");
        if (failed("1.1/users/show.json", res)) return;
        std::string token;
        auto params = verified(req, res, true, &token);
        if (!params) return;
        if (!access_ || token != access_->key) return refuse(res, 401, "1.1/users/show.json: not the access token");
        if (param(*params, "user_id") != account_.id) return refuse(res, 400, "1.1/users/show.json: user_id");
        // stoll throws on text that does not start with a number, so a test's account id has to be
        // numeric.
        const nlohmann::json user = {{"id", std::stoll(account_.id)},
                                     {"id_str", account_.id},
                                     {"name", account_.name},
                                     {"screen_name", account_.screen_name},
                                     {"profile_image_url", account_.profile_image_url}};
        res.set_content(user.dump(), "application/json");
    });
    for (const char* path : {"1.1/friends/ids.json", "1.1/followers/ids.json"}) {
        // path is captured by value. It points at a string literal, so it stays valid when the
        // handler runs long after the loop.
        server_.get(std::string("/") + path, [this, path](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            serveIds(req, res, path);
        });
    }
}

// Serves both lists, under the lock its route has taken. The path chooses the pages and is the key
// for failures and recorded cursors.
void FakeTwitterServer::serveIds(const httplib::Request& req, httplib::Response& res, const std::string& path) {
    paths_.push_back(path);
    if (failed(path, res)) return;
    std::string token;
    auto params = verified(req, res, true, &token);
    if (!params) return;
    if (!access_ || token != access_->key) return refuse(res, 401, path + ": not the access token");
    if (param(*params, "user_id") != account_.id || param(*params, "stringify_ids") != "true")
        return refuse(res, 400, path + ": user_id or stringify_ids");
    // Recorded before it is looked up, so cursorsAsked also shows cursors that are then refused. A
    // call without a cursor is recorded as "" and matches no page; it does not mean the first one.
    const std::string cursor = param(*params, "cursor").value_or("");
    cursors_[path].push_back(cursor);
    const bool friends = path == "1.1/friends/ids.json";
    const Pages& pages = friends ? friends_ : followers_;
    std::size_t page = 0;
    while (page < pages.size() && cursorOf(page) != cursor) ++page;
    if (page == pages.size()) return refuse(res, 400, path + ": unknown cursor " + cursor);
    // "0" ends the list. With three pages the answers point to page 1, then page 2, then "0".
    std::string next = page + 1 < pages.size() ? cursorOf(page + 1) : "0";
    // With three pages a client that keeps following gets pages 0, 1, 2, 1, 2 and so on. The loop
    // needs at least two pages, since with one the cursor given here names no page and the next
    // call is refused.
    if (friends && friendLoop_ && next == "0") next = cursorOf(1);
    // The ids go out as JSON strings, which is why stringify_ids is required above. The next
    // cursor is given both as a number and as text.
    const nlohmann::json answer = {{"ids", pages[page]},
                                   {"next_cursor", std::stoll(next)},
                                   {"next_cursor_str", next},
                                   {"previous_cursor", 0},
                                   {"previous_cursor_str", "0"}};
    res.set_content(answer.dump(), "application/json");
}

}  // namespace testsupport
