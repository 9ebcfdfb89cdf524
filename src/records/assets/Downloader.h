// Downloader: fetches one asset file into the cache. The body goes to a temporary file beside the
// destination, which replaces the cached file only when the transfer is complete, so a failed or
// cut download never leaves a broken file where an older good one stood.
//
// Notices: "progress" (data: Progress, bytes so far and in all), then exactly one of "complete"
// or "ioError" (data: platform::Error with the locale text "connect_failure" and the code 4201
// transfer failed or 4203 not done within TIMEOUT_MS; with the storage failure's text and the
// system's reason and the code 4202 when the file could not be written). completion() settles
// with the same outcome, and rejects as cancelled (CancelToken::CANCELLED) when the downloader
// goes first, or its client does: a download always settles, so nobody waiting for it hangs.
//
// Destroying the downloader cancels its transfer; none of its notices is raised afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/HttpClient.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class Downloader : public platform::EventDispatcher {
public:
    static constexpr double TIMEOUT_MS = 120000;
    static constexpr const char* PROGRESS = "progress";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* IO_ERROR = "ioError";

    struct Progress {
        std::uint64_t loaded = 0;
        std::uint64_t total = 0;
    };

    // `request` is a complete address (GET); `file` the resolved destination.
    Downloader(platform::HttpClient& client, std::string request, std::filesystem::path file);
    ~Downloader() override;

    // Starts the transfer; one download per downloader.
    void download();
    // The outcome of the download (see the top of this file).
    platform::Promise<void> completion() const { return done_.promise(); }
    // The body may hold at most this many bytes: past them the transfer stops and fails (4201).
    void setMaxBytes(std::uint64_t bytes) { maxBytes_ = bytes; }

    const std::string& request() const { return request_; }
    const std::filesystem::path& file() const { return file_; }
    // Why the last download failed, for traces (the notice carries only the locale text).
    const std::string& reason() const { return reason_; }

    // The client that downloads assets unless a provider is given another: the run's
    // (RunHttpClients: the one installed, else one made on the current event loop at first use).
    // The run's end drops it; install(nullptr) drops it earlier.
    static platform::HttpClient& defaultClient();
    static void install(std::shared_ptr<platform::HttpClient> client);

private:
    // systemError: the errno of a file that could not be written, 0 otherwise.
    void fail(int code, const std::string& reason, int systemError = 0);

    platform::HttpClient& client_;
    std::string request_;
    std::filesystem::path file_;
    std::string reason_;
    bool started_ = false;
    std::optional<std::uint64_t> maxBytes_;
    platform::Deferred<void> done_;
    // Ended first thing in the destructor: the transfer is cancelled, no handler of it runs.
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
