// HttpClient: HTTP(S) requests on libcurl's multi interface, driven by the EventLoop as one of its
// I/O sources: nothing blocks the game thread (the loop's idle wait may sleep in curl's poll).
//
// Every call returns a promise that settles on a later turn:
// - resolved with the delivered answer, whatever its HTTP status (HttpResponse, HttpDownload);
// - rejected with platform::Error named IO_ERROR ("IOError"): the transport failed (no
//   connection, a broken stream, an unsupported address); message and code are curl's text and
//   error number;
// - rejected with SECURITY_ERROR ("SecurityError"): the TLS peer was refused (certificate not
//   trusted, wrong host name, unreadable CA file); curl's text and error number;
// - rejected with TIMEOUT_ERROR ("TimeoutError"), code CURLE_OPERATION_TIMEDOUT (28): no whole
//   answer within the time-out, counted on the loop's clock from the call (a manual clock times
//   out when it is advanced, without waiting);
// - rejected with FILE_ERROR ("FileError"), code errno: a download's file could not be written;
// - rejected with IO_ERROR, code CURLE_FILESIZE_EXCEEDED (63): the body passed the request's
//   maxBodyBytes (the transfer stops there);
// - rejected with IO_ERROR and curl's error number before anything is sent: curl refused one of
//   the request's options (the protocol whitelist included), so it is never sent without it;
// - rejected with CancelToken::CANCELLED ("AbortError"): the request's token was cancelled, or the
//   client was destroyed (or its loop went, or cancelAll was called) with the request in flight;
//   a download's file is removed. Handlers bound to the cancelled token do not run (Promise::bind).
//
// TLS: peers are always verified (certificate chain and host name). The trusted CAs are the
// system's, or those of the PEM file given in Options::caFile, else in the setting CA_FILE
// (RABBIT_CA_FILE): tests point it at a CA they generate. Only http and https addresses are
// fetched, and a redirect from https never leads to plain http.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/http/HttpCancel.h"
#include "platform/http/HttpDownload.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/HttpResponse.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"

namespace platform {

class HttpClient : public EventLoop::Source {
public:
    static constexpr const char* IO_ERROR = "IOError";
    static constexpr const char* SECURITY_ERROR = "SecurityError";
    static constexpr const char* TIMEOUT_ERROR = "TimeoutError";
    static constexpr const char* FILE_ERROR = "FileError";
    // The whole transfer, request to last byte, must end within this (the asset downloads' limit).
    static constexpr double DEFAULT_TIMEOUT_MS = 120000;
    static constexpr long MAX_REDIRECTS = 5;
    static constexpr const char* CA_FILE_SETTING = "CA_FILE";

    struct Options {
        double timeoutMs = DEFAULT_TIMEOUT_MS;
        // Empty: the setting CA_FILE, and the system's CAs when that is empty too.
        std::filesystem::path caFile;
        std::string userAgent = "rabbit";
    };

    // bytes received so far, and in all (0 while unknown).
    using Progress = std::function<void(std::uint64_t loaded, std::uint64_t total)>;

    explicit HttpClient(EventLoop& loop);
    HttpClient(EventLoop& loop, Options options);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The answer's body in memory.
    Promise<HttpResponse> send(const HttpRequest& request, HttpCancel cancel = {});
    // The body streamed into a new temporary file beside `destination` (its folder is created when
    // missing); the destination itself is not touched. The file is removed on any failure.
    Promise<HttpDownload> download(const HttpRequest& request, const std::filesystem::path& destination,
                                   Progress onProgress = {}, HttpCancel cancel = {});

    // Drops every request in flight; their promises reject as cancelled.
    void cancelAll();
    std::size_t pending() const { return transfers_.size(); }
    // False once the loop it ran on has gone: the client then refuses new requests.
    bool attached() const { return loop_ != nullptr; }

    // EventLoop::Source
    void poll() override;
    void wait(double maxMs) override;
    bool busy() const override { return !transfers_.empty(); }
    void loopClosed() override;

private:
    struct Transfer;
    using Id = std::uint64_t;

    // A handle with every option set; throws the error of an option curl refused.
    std::unique_ptr<Transfer> prepare(const HttpRequest& request, HttpCancel cancel);
    // Hands the transfer to curl (a refusal fails it), with its time-out and its owner's hook.
    void launch(std::unique_ptr<Transfer> transfer);
    void finish(Transfer& t, int curlCode);
    void fail(Transfer& t, const Error& error);
    void drop(Id id);
    void timeOut(Id id);
    void reapCancelled();
    void deliverProgress();

    EventLoop* loop_;
    Options options_;
    void* multi_;
    Id nextId_ = 1;
    std::map<Id, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace platform
