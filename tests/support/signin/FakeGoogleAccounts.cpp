/*
 * Answers two GET routes on one HTTPS server, each with a redirect. The authorisation page
 * compares the query with a fixed list and sends the caller to the return page on the same server,
 * which passes the query on to the app's link scheme. The setters change what later authorisations
 * answer. They share the settings and the recorded problems with that handler under one mutex,
 * while the return page uses no shared state and takes no lock.
 */
#include "support/signin/FakeGoogleAccounts.h"

#include <optional>

#include <algorithm>

namespace testsupport {

namespace {

// The query as it stands, split at "&" and "=" without decoding.
std::vector<std::pair<std::string, std::string>> rawQuery(const std::string& target) {
    // "/a?x=1&y" gives {x, 1} and {y, ""}. The loop runs while start <= size, so "/a?" or a
    // trailing "&" adds a pair of empty strings, which counts as a member in the check below.
    std::vector<std::pair<std::string, std::string>> out;
    const std::size_t q = target.find('?');
    if (q == std::string::npos) return out;
    std::size_t start = q + 1;
    while (start <= target.size()) {
        std::size_t amp = target.find('&', start);
        if (amp == std::string::npos) amp = target.size();
        const std::string piece = target.substr(start, amp - start);
        const std::size_t eq = piece.find('=');
        out.emplace_back(piece.substr(0, eq), eq == std::string::npos ? "" : piece.substr(eq + 1));
        start = amp + 1;
    }
    return out;
}

}  // namespace

// server_ is the last member, so it is built after the state its handlers use and destroyed before
// it.
FakeGoogleAccounts::FakeGoogleAccounts(std::string clientId) : clientId_(std::move(clientId)) { route(); }

std::string FakeGoogleAccounts::origin() const { return server_.url("/"); }

void FakeGoogleAccounts::setCode(std::string code) {
    std::lock_guard lock(mutex_);
    code_ = std::move(code);
}

void FakeGoogleAccounts::setCodeFirst(bool on) {
    std::lock_guard lock(mutex_);
    codeFirst_ = on;
}

void FakeGoogleAccounts::setDropState(bool on) {
    std::lock_guard lock(mutex_);
    dropState_ = on;
}

std::vector<std::string> FakeGoogleAccounts::problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}

void FakeGoogleAccounts::route() {
    server_.get("/o/oauth2/auth", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        const auto query = rawQuery(req.target);
        // The order counts, and the values are compared undecoded, so the ":" and "/" of the
        // return page and the scope must arrive unescaped. Entries 1 and 2 are reused by index for
        // the Location below.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"client_id", clientId_},
            {"redirect_uri", origin() + "snsredirect/google.oauth2callback.php"},
            {"scope", "https://www.googleapis.com/auth/games"},
            {"response_type", "code"},
            {"approval_prompt", "force"},
            {"access_type", "offline"},
        };
        // Exactly seven members pass: the six above in order, then a state that is last and not
        // empty. The size is tested first, so std::equal cannot run past the query.
        const bool members = query.size() == expected.size() + 1 &&
                             std::equal(expected.begin(), expected.end(), query.begin()) &&
                             query.back().first == "state" && !query.back().second.empty();
        if (!members) {
            problems_.push_back("o/oauth2/auth: members " + req.target);
            res.status = 400;
            res.set_content("invalid_request", "text/plain");
            return;
        }
        // Still in its raw form, so the state goes back with the same escapes it came with.
        const std::string state = query.back().second;
        std::string back;
        if (codeFirst_)
            back = "code=" + code_ + (dropState_ ? "" : "&state=" + state);
        else
            back = (dropState_ ? "" : "state=" + state + "&") + "code=" + code_;
        res.status = 302;
        res.set_header("Location", expected[1].second + "?" + back + "&scope=" + expected[2].second);
    });
    server_.get("/snsredirect/google.oauth2callback.php", [](const httplib::Request& req, httplib::Response& res) {
        // The query is cut from the "?" on and passed along unparsed, which keeps its order and
        // escapes.
        const std::size_t q = req.target.find('?');
        res.status = 302;
        res.set_header("Location", "zembrola://google_oauth" + (q == std::string::npos ? "" : req.target.substr(q)));
    });
}

}  // namespace testsupport
