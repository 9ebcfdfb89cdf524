/*
 * Stands in for the platform's browser: opening an address records it and runs the test's script
 * on a thread of its own, so the caller does not wait for it. A script can use follow to walk a
 * chain of redirects up to the address meant for the app. Installed puts such a browser in place
 * and restores the previous one at the end of its scope. The script, the records and the thread
 * list are shared under one mutex, which is not held while a script runs.
 */
#include "support/signin/ScriptedBrowser.h"

#include <curl/curl.h>
#include <strings.h>

#include "support/https/HttpsTestServer.h"

namespace testsupport {

namespace {

// The redirects a browser follows at most before it gives up.
constexpr int MAX_HOPS = 10;

struct Page {
    long status = 0;
    std::string location;  // the Location header as it stands
    std::string body;
    std::string error;
};

// libcurl may deliver a body in several pieces, hence the append. Returning less than the full
// size would make it abort the transfer.
std::size_t keepBody(char* data, std::size_t size, std::size_t count, void* page) {
    static_cast<Page*>(page)->body.append(data, size * count);
    return size * count;
}

std::size_t keepLocation(char* data, std::size_t size, std::size_t count, void* page) {
    std::string line(data, size * count);
    const std::string name = "location:";
    if (line.size() > name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
        std::string value = line.substr(name.size());
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t\r\n");
        static_cast<Page*>(page)->location = first == std::string::npos ? "" : value.substr(first, last - first + 1);
    }
    return size * count;
}

// One GET as a browser sends it, without following the answer's redirect: libcurl's easy
// interface keeps the address and the Location header exactly as they stand.
Page fetch(const std::string& url) {
    Page page;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, HttpsTestServer::trustedCaFile().c_str());
    // Redirects are left to follow, because the last one may lead to an app scheme that libcurl
    // cannot fetch.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &page);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, keepLocation);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &page);
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) page.error = curl_easy_strerror(code);
    // Stays 0 when no response arrived, in which case error says why.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &page.status);
    curl_easy_cleanup(curl);
    return page;
}

}  // namespace

ScriptedBrowser::Installed::Installed(Script script) {
    auto browser = std::make_unique<ScriptedBrowser>(std::move(script));
    // The pointer is taken before the move below hands the browser over, as the local variable
    // cannot be used for it afterwards.
    browser_ = browser.get();
    previous_ = platform::Browser::install(std::move(browser));
}

ScriptedBrowser::Installed::~Installed() { platform::Browser::install(std::move(previous_)); }

ScriptedBrowser::~ScriptedBrowser() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        // The threads are moved out under the lock but joined without it: a script's thread takes
        // mutex_ to count itself finished, so joining while holding it would deadlock.
        threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
}

void ScriptedBrowser::setScript(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

std::vector<std::string> ScriptedBrowser::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

std::size_t ScriptedBrowser::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void ScriptedBrowser::setSucceed(bool succeed) {
    std::lock_guard lock(mutex_);
    succeed_ = succeed;
}

bool ScriptedBrowser::open(const std::string& url) {
    std::lock_guard lock(mutex_);
    // Recorded before the success check, so opened() also lists addresses whose opening was made
    // to fail.
    opened_.push_back(url);
    if (!succeed_) return false;
    if (script_) {
        // The thread gets its own copies of the script and the address, so a later setScript does
        // not affect a run under way. The lock is taken after the script returns, which leaves the
        // script free to call this object's methods.
        threads_.emplace_back([this, script = script_, url] {
            script(url);
            std::lock_guard done(mutex_);
            ++finished_;
        });
    }
    return true;
}

// Returns the first address that is not http or https, without fetching it. On failure it returns
// "" and puts the reason in trace, if given; on success trace is left untouched.
std::string ScriptedBrowser::follow(const std::string& start, std::string* trace) {
    std::string url = start;
    // At most ten pages are fetched, and an address is examined at the start of a round, so the
    // app's address has to come within nine redirects.
    for (int hop = 0; hop < MAX_HOPS; ++hop) {
        if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return url;
        Page page = fetch(url);
        if (!page.error.empty() || page.location.empty()) {
            if (trace) *trace = page.error.empty() ? "status " + std::to_string(page.status) + ": " + page.body : page.error;
            return "";
        }
        url = page.location;
    }
    if (trace) *trace = "too many redirects";
    return "";
}

}  // namespace testsupport
