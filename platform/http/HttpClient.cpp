/*
 * Runs HTTP requests on curl's multi interface, driven by the event loop the client registers
 * with. send and download have prepare fill a Transfer, take its promise and hand it to launch,
 * which stores it under its id, adds it to the multi handle and starts its timer. Each poll lets
 * curl work through the Transfer callbacks, passes on the progress they noted and gives ended
 * transfers to finish. Success, failure, timeout and cancellation all end in drop, which takes the
 * transfer out of the map and the multi handle before it is destroyed.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/files/Settings.h"

namespace platform {

namespace {

// Longest single wait in curl's poll: the loop asks again after it.
constexpr double MAX_WAIT_MS = 1000;

// curl's global setup must precede its other calls and runs once per process. If it throws, the
// flag stays unset and the next client tries again.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("[HttpClient] curl_global_init failed");
    });
}

// True for the codes that mean a certificate or its checking was refused; finish reports these as
// SECURITY_ERROR. Other TLS trouble, such as a failed handshake, stays an IO_ERROR.
bool isSecurityRefusal(CURLcode code) {
    switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
            return true;
        default:
            return false;
    }
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    return strncasecmp(text.c_str(), prefix, n) == 0;
}

// Cuts blanks and line ends from both sides, so a header value loses its closing CR LF. A string
// of blanks alone becomes empty in the first erase, and the second then has nothing to do.
std::string trim(std::string s) {
    auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// A new empty file beside the destination, named after it.
std::filesystem::path makeTemporaryFile(const std::filesystem::path& destination, std::FILE*& file) {
    auto folder = destination.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    // For "data/a.bin" the pattern is "data/a.bin.part-XXXXXX". mkstemp replaces the six X and
    // creates the file exclusively, so two downloads to one destination never share a file.
    std::string pattern = (folder / (destination.filename().string() + ".part-XXXXXX")).string();
    // mkstemp writes the chosen name into its argument, so it needs a writable, null-terminated
    // copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create a file beside " + destination.string());
    file = fdopen(fd, "wb");
    if (!file) {
        // Saved first, because closing and removing may overwrite errno.
        int e = errno;
        ::close(fd);
        std::filesystem::remove(name.data());
        throw std::system_error(e, std::generic_category(), "cannot open " + std::string(name.data()));
    }
    return std::filesystem::path(name.data());
}

}  // namespace

// One request from prepare to drop. curl holds its address as the private pointer and as the
// callbacks' user data, so it must not move while the handle lives: it is not copyable and stays
// behind a unique_ptr. One of toMemory and toFile is set before launch, and that choice decides
// how finish answers.
struct HttpClient::Transfer {
    Id id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpCancel cancel;
    HttpCancel::HookId cancelHook = 0;
    // curl writes its detailed message here during the transfer, so the buffer has to live as long
    // as the handle.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    int status = 0;
    std::vector<HttpHeader> responseHeaders;
    std::string body;
    std::optional<Deferred<HttpResponse>> toMemory;
    std::optional<Deferred<HttpDownload>> toFile;
    std::FILE* file = nullptr;
    std::filesystem::path temporaryFile;
    // Set once the finished file has been handed over; until then the destructor deletes it, so
    // failed and cancelled downloads leave no partial file.
    bool keepFile = false;
    int writeErrno = 0;
    // Body bytes of the current answer accepted by onBody, reset by restartBody. It is counted
    // apart from loaded, which is curl's own download counter.
    std::uint64_t written = 0;
    Progress progress;
    std::uint64_t loaded = 0;
    std::uint64_t total = 0;
    // Every change curl reported since the last delivery, passed on in order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progressSeen;
    // 0 while no timer runs: before launch sets one, and again once it has fired.
    EventLoop::TimerId timer = 0;
    double timeoutMs = 0;

    // True once the multi handle has accepted the easy handle, which drop must then remove.
    bool added = false;
    std::optional<std::uint64_t> maxBody;
    bool tooLarge = false;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // The handle must be out of the multi handle by now.
    ~Transfer() {
        // The handle goes first, since it still refers to the header list, the error buffer and
        // this object. The file is closed before it is removed.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        if (file) std::fclose(file);
        if (!temporaryFile.empty() && !keepFile) {
            std::error_code ec;
            std::filesystem::remove(temporaryFile, ec);
        }
    }

    // Throws away what a redirect's answer wrote, so only the final answer's body remains.
    void restartBody() {
        body.clear();
        if (file && written > 0) {
            // Buffered bytes must go out before the truncation, or they would land in the file
            // after it. The rewind puts the next write back at offset 0.
            std::fflush(file);
            if (ftruncate(fileno(file), 0) != 0 && !writeErrno) writeErrno = errno;
            std::rewind(file);
        }
        written = 0;
    }

    // curl's write callback: returning anything but n ends the transfer. The limit is checked
    // before the chunk is stored, so with maxBody 100 and 90 bytes written, a chunk of 10 is
    // accepted and one of 11 refused.
    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->maxBody && t->written + n > *t->maxBody) {
            t->tooLarge = true;
            return 0;  // the transfer stops here, with CURLE_WRITE_ERROR
        }
        if (t->file) {
            if (std::fwrite(data, 1, n, t->file) != n) {
                // Never left at 0, since finish takes a write error for a file error when
                // writeErrno is set.
                t->writeErrno = errno ? errno : EIO;
                return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
            }
        } else {
            t->body.append(data, n);
        }
        t->written += n;
        return n;
    }

    // Called by curl once per header line, status lines and the closing blank line included. Lines
    // without a colon are passed over.
    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        std::string line(data, n);
        if (startsWithNoCase(line, "HTTP/")) {
            // A new answer begins (after a redirect): only the last one's headers and body count.
            t->responseHeaders.clear();
            t->restartBody();
            return n;
        }
        // Split at the first colon, so a value keeps its own: "Date: 10:30" gives "Date" and
        // "10:30".
        auto colon = line.find(':');
        if (colon != std::string::npos)
            t->responseHeaders.push_back(HttpHeader{trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
        return n;
    }

    // Notes progress without calling the user's callback, because curl is still inside
    // curl_multi_perform here; deliverProgress calls it afterwards. Unchanged numbers are not
    // noted again.
    static int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        auto now = static_cast<std::uint64_t>(std::max<curl_off_t>(0, dlnow));
        auto all = static_cast<std::uint64_t>(std::max<curl_off_t>(0, dltotal));
        if (now != t->loaded || all != t->total) {
            t->loaded = now;
            t->total = all;
            if (t->progress) t->progressSeen.emplace_back(now, all);
        }
        // Any value but 0 makes curl abort the transfer; finish then sees the cancelled token and
        // drops it.
        return t->cancel.isCancelled() ? 1 : 0;
    }
};

HttpClient::HttpClient(EventLoop& loop) : HttpClient(loop, Options{}) {}

HttpClient::HttpClient(EventLoop& loop, Options options) : loop_(&loop), options_(std::move(options)) {
    globalInit();
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("[HttpClient] curl_multi_init failed");
    // Last, so that the loop gets a client whose multi handle already exists.
    loop_->addSource(this);
}

// Transfers must leave the multi handle before it is cleaned up, hence cancelAll first. loop_ is
// null here if the loop closed earlier.
HttpClient::~HttpClient() {
    if (loop_) loop_->removeSource(this);
    cancelAll();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::loopClosed() {
    // Timers die with the loop; what is in flight can never be answered.
    cancelAll();
    // Cleared after cancelAll, since drop still uses it to clear timers. From here on prepare
    // refuses new requests.
    loop_ = nullptr;
}

// Sets one option of the handle; a refusal is an error, never a request sent without it.
template <class V> void setOption(CURL* easy, CURLoption option, V value, const char* name) {
    CURLcode code = curl_easy_setopt(easy, option, value);
    if (code != CURLE_OK)
        throw Error::named(HttpClient::IO_ERROR, std::string("[HttpClient] the request was not sent: cannot set ") + name +
                                                     " (" + curl_easy_strerror(code) + ")",
                           code);
}
// Passes the option's own name along as text, so the error says which one curl refused.
#define RABBIT_SET(easy, option, value) setOption(easy, option, value, #option)

// Builds a transfer ready for launch, without sending anything. An Error thrown here becomes a
// rejected promise in send and download, while the logic_error for a closed loop reaches their
// caller directly.
std::unique_ptr<HttpClient::Transfer> HttpClient::prepare(const HttpRequest& request, HttpCancel cancel) {
    if (!loop_) throw std::logic_error("[HttpClient] a request after the client's event loop has gone");
    auto t = std::make_unique<Transfer>();
    t->id = nextId_++;
    t->cancel = std::move(cancel);
    // The request's own timeout wins over the client's default.
    t->timeoutMs = request.timeoutMs().value_or(options_.timeoutMs);
    t->maxBody = request.maxBodyBytes();
    CURL* easy = curl_easy_init();
    if (!easy) throw Error::named(IO_ERROR, "[HttpClient] the request was not sent: curl_easy_init failed");
    t->easy = easy;

    RABBIT_SET(easy, CURLOPT_URL, request.url().c_str());
    RABBIT_SET(easy, CURLOPT_PRIVATE, t.get());
    RABBIT_SET(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Keeps curl from using signals for its timeouts, which would affect the whole process.
    RABBIT_SET(easy, CURLOPT_NOSIGNAL, 1L);
    RABBIT_SET(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that starts on https may be redirected to https addresses alone; one that starts
    // on http may go to either.
    bool secure = startsWithNoCase(request.url(), "https:");
    RABBIT_SET(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    RABBIT_SET(easy, CURLOPT_FOLLOWLOCATION, 1L);
    RABBIT_SET(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    RABBIT_SET(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    RABBIT_SET(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The client's option comes first, then the setting; with neither, curl keeps its default
    // certificates.
    std::string caFile = options_.caFile.string();
    if (caFile.empty()) caFile = Settings::get(CA_FILE_SETTING);
    if (!caFile.empty()) RABBIT_SET(easy, CURLOPT_CAINFO, caFile.c_str());
    RABBIT_SET(easy, CURLOPT_USERAGENT, options_.userAgent.c_str());
    RABBIT_SET(easy, CURLOPT_ACCEPT_ENCODING, "");
    // Lets curl refuse an answer whose announced length is over the limit. onBody still counts,
    // because a length may not be announced.
    if (t->maxBody) RABBIT_SET(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*t->maxBody));
    RABBIT_SET(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    RABBIT_SET(easy, CURLOPT_WRITEDATA, t.get());
    RABBIT_SET(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    RABBIT_SET(easy, CURLOPT_HEADERDATA, t.get());
    RABBIT_SET(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    RABBIT_SET(easy, CURLOPT_XFERINFODATA, t.get());
    // curl calls the progress function only with this at 0. It is on for requests in memory too,
    // since onProgress also stops cancelled transfers.
    RABBIT_SET(easy, CURLOPT_NOPROGRESS, 0L);

    // curl reads "Name:" without a value as an order to leave that header out. The form "Name;"
    // sends it with an empty value.
    for (auto& h : request.headers())
        t->headers = curl_slist_append(t->headers, (h.value.empty() ? h.name + ";" : h.name + ": " + h.value).c_str());
    // No "Expect: 100-continue" round trip before a body.
    t->headers = curl_slist_append(t->headers, "Expect:");
    if (request.method() == HttpRequest::Method::Post) {
        // Without a type of its own, a POST with a body takes the request's contentType and one
        // without a body the form type. A Content-Type among the request's headers is kept.
        if (!findHttpHeader(request.headers(), "Content-Type")) {
            std::string type = request.hasBody() ? request.contentType() : HttpRequest::FORM_CONTENT_TYPE;
            t->headers = curl_slist_append(t->headers, ("Content-Type: " + type).c_str());
        }
        const std::string& body = request.bodyBytes();
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once.
        // Without it curl would stop at the first zero byte of a binary body.
        RABBIT_SET(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        RABBIT_SET(easy, CURLOPT_COPYPOSTFIELDS, body.data());
    } else {
        RABBIT_SET(easy, CURLOPT_HTTPGET, 1L);
    }
    if (!t->headers) throw Error::named(IO_ERROR, "[HttpClient] the request was not sent: no memory for its headers");
    // curl keeps the pointer and does not copy the list, so the Transfer owns it until the handle
    // is cleaned up.
    RABBIT_SET(easy, CURLOPT_HTTPHEADER, t->headers);
    return t;
}

#undef RABBIT_SET

// Takes ownership. The transfer may already be destroyed on return, so callers fetch their promise
// first, and t must not be used after drop or fail.
void HttpClient::launch(std::unique_ptr<Transfer> transfer) {
    Id id = transfer->id;
    Transfer& t = *transfer;
    transfers_.emplace(id, std::move(transfer));
    if (t.cancel.isCancelled()) {  // its owner is gone already: never sent
        drop(id);
        return;
    }
    CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(multi_), t.easy);
    if (added != CURLM_OK) {
        // added is still false and no timer is set, so the drop inside fail leaves both alone.
        fail(t, Error::named(IO_ERROR, std::string("[HttpClient] the request was not sent: ") + curl_multi_strerror(added),
                             static_cast<int>(added)));
        return;
    }
    t.added = true;
    // Covers the whole exchange, redirects and body included. The callbacks hold the id rather
    // than a pointer, so one that comes late finds no transfer and does nothing.
    t.timer = loop_->setTimeout(t.timeoutMs, [this, id] { timeOut(id); });
    // Dropped at once when its owner is cancelled.
    t.cancelHook = t.cancel.onCancel([this, id] { drop(id); });
}

Promise<HttpResponse> HttpClient::send(const HttpRequest& request, HttpCancel cancel) {
    std::unique_ptr<Transfer> t;
    try {
        t = prepare(request, std::move(cancel));
    } catch (const Error& e) {
        return Promise<HttpResponse>::rejected(e);
    }
    t->toMemory.emplace();
    auto promise = t->toMemory->promise();
    launch(std::move(t));
    return promise;
}

Promise<HttpDownload> HttpClient::download(const HttpRequest& request, const std::filesystem::path& destination,
                                           Progress onProgress, HttpCancel cancel) {
    std::unique_ptr<Transfer> t;
    try {
        t = prepare(request, std::move(cancel));
    } catch (const Error& e) {
        return Promise<HttpDownload>::rejected(e);
    }
    // The file is made after prepare has succeeded, so a request that cannot be built leaves none
    // behind.
    try {
        t->temporaryFile = makeTemporaryFile(destination, t->file);
    } catch (const std::system_error& e) {  // filesystem_error included
        return Promise<HttpDownload>::rejected(Error::named(FILE_ERROR, e.what(), e.code().value()));
    }
    t->progress = std::move(onProgress);
    t->toFile.emplace();
    auto promise = t->toFile->promise();
    launch(std::move(t));
    return promise;
}

// The single way out for a transfer, whatever its outcome. An unknown id is ignored, so a second
// call does no harm.
void HttpClient::drop(Id id) {
    auto found = transfers_.find(id);
    if (found == transfers_.end()) return;
    // Out of the map before anything is rejected, so code that runs in answer and drops the same
    // id finds nothing. The local pointer keeps the transfer alive until curl has let go of its
    // handle.
    std::unique_ptr<Transfer> t = std::move(found->second);
    transfers_.erase(found);
    t->cancel.removeHook(t->cancelHook);
    // Not answered (cancelled, or the client goes): whoever waits learns it.
    if (t->toMemory) t->toMemory->reject(CancelToken::cancelledError("the request was cancelled"));
    // finish and fail have settled the promise before they come here, so this relies on the first
    // outcome standing.
    if (t->toFile) t->toFile->reject(CancelToken::cancelledError("the download was cancelled"));
    if (loop_ && t->timer) loop_->clearTimer(t->timer);
    if (t->added) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
}

void HttpClient::cancelAll() {
    while (!transfers_.empty()) drop(transfers_.begin()->first);
}

// Rejects with the given error before drop can reject with the cancelled one. It destroys t, so
// callers return right after it.
void HttpClient::fail(Transfer& t, const Error& error) {
    if (t.toMemory) t.toMemory->reject(error);
    if (t.toFile) t.toFile->reject(error);
    drop(t.id);
}

void HttpClient::timeOut(Id id) {
    auto found = transfers_.find(id);
    if (found == transfers_.end()) return;
    Transfer& t = *found->second;
    // This timer has just fired, so drop has none to clear.
    t.timer = 0;
    if (t.cancel.isCancelled()) {
        drop(id);
        return;
    }
    // The address curl used last, after any redirects. One without a query stays whole in the cut
    // below.
    char* effective = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
    std::string where = effective ? effective : "";
    // Queries can carry tokens: the message names the address without them.
    where = where.substr(0, where.find('?'));
    fail(t, Error::named(TIMEOUT_ERROR,
                         "no answer from " + where + " within " + std::to_string(static_cast<long long>(t.timeoutMs)) + " ms",
                         CURLE_OPERATION_TIMEDOUT));
}

void HttpClient::finish(Transfer& t, int curlCode) {
    auto code = static_cast<CURLcode>(curlCode);
    // Asked first, because a transfer aborted by onProgress arrives here with an error code and
    // would otherwise be reported as a failure.
    if (t.cancel.isCancelled()) {
        drop(t.id);
        return;
    }
    if ((code == CURLE_WRITE_ERROR && t.tooLarge) || code == CURLE_FILESIZE_EXCEEDED) {
        fail(t, Error::named(IO_ERROR, "the answer is larger than " + std::to_string(t.maxBody.value_or(0)) + " bytes",
                             CURLE_FILESIZE_EXCEEDED));
        return;
    }
    if (code == CURLE_WRITE_ERROR && t.writeErrno) {
        fail(t, Error::named(FILE_ERROR, "cannot write " + t.temporaryFile.string() + ": " + std::strerror(t.writeErrno),
                             t.writeErrno));
        return;
    }
    if (code != CURLE_OK) {
        // The buffer holds curl's more specific message; it is empty when curl wrote none, and the
        // general text for the code serves instead.
        std::string message = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
        fail(t, Error::named(isSecurityRefusal(code) ? SECURITY_ERROR : IO_ERROR, message, code));
        return;
    }
    // Any status resolves the promise: a 404 is an answer like a 200, and the caller has to look
    // at it.
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (t.toMemory) {
        t.toMemory->resolve(HttpResponse{static_cast<int>(status), std::move(t.responseHeaders), std::move(t.body)});
    } else if (t.toFile) {
        std::FILE* file = t.file;
        t.file = nullptr;
        // Buffered bytes may reach the disk only now, so a full disk can still fail the download
        // here, before it is resolved.
        if (std::fflush(file) != 0 || std::fclose(file) != 0) {
            int e = errno;
            fail(t, Error::named(FILE_ERROR, "cannot write " + t.temporaryFile.string() + ": " + std::strerror(e), e));
            return;
        }
        // From here the receiver owns the file, still under its temporary name.
        t.keepFile = true;
        t.toFile->resolve(HttpDownload{static_cast<int>(status), std::move(t.responseHeaders), t.temporaryFile, t.written});
    }
    drop(t.id);
}

void HttpClient::reapCancelled() {
    // Ids are gathered first, since drop erases from the map being walked.
    std::vector<Id> gone;
    for (auto& [id, t] : transfers_)
        if (t->cancel.isCancelled()) gone.push_back(id);
    for (Id id : gone) drop(id);
}

// Runs outside curl_multi_perform and before finish, so callbacks may use the client, and a
// transfer's noted progress arrives before its answer.
void HttpClient::deliverProgress() {
    std::vector<Id> changed;
    for (auto& [id, t] : transfers_)
        if (!t->progressSeen.empty()) changed.push_back(id);
    for (Id id : changed) {
        auto found = transfers_.find(id);
        if (found == transfers_.end()) continue;
        auto seen = std::move(found->second->progressSeen);
        found->second->progressSeen.clear();
        // A copy, so the callback outlives its transfer if it cancels it while running.
        auto progress = found->second->progress;
        for (auto& [loaded, total] : seen) {
            // A callback may cancel or start requests: look the transfer up again each time.
            auto again = transfers_.find(id);
            if (again == transfers_.end() || again->second->cancel.isCancelled()) break;
            progress(loaded, total);
        }
    }
}

// One step for all transfers, without waiting for the network. Cancelled ones go first, so curl
// does no more work for them.
void HttpClient::poll() {
    reapCancelled();
    if (transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    deliverProgress();
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The handle and result are copied out of msg because finish removes the handle from curl,
        // after which msg is no longer valid.
        CURL* easy = msg->easy_handle;
        CURLcode result = msg->data.result;
        Transfer* t = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &t);
        if (t) finish(*t, result);
    }
}

void HttpClient::wait(double maxMs) {
    if (transfers_.empty()) return;
    // Held between 0 and MAX_WAIT_MS: 5000 becomes 1000 and -1 becomes 0. curl returns sooner when
    // one of its sockets is ready.
    int ms = static_cast<int>(std::clamp(maxMs, 0.0, MAX_WAIT_MS));
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, ms, nullptr);
}

}  // namespace platform
