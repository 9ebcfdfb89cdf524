/*
 * Fetches one URL into a temporary file and renames it to its final path once the transfer has
 * succeeded. Progress, completion and failure are reported as events, and every failure goes
 * through `fail`. The callbacks may outlive the downloader, so each tests a weak pointer to alive_
 * before it touches the object.
 */
#include "assets/Downloader.h"

#include <system_error>

#include "core/ApplicationContext.h"
#include "locales/Locales.h"
#include "platform/http/HttpRequest.h"
#include "utils/ErrorCode.h"

namespace rabbit {

namespace {

// The text of every failure; before the locale texts are loaded the code alone tells the cause.
std::string failureText() {
    // An empty locale text also falls back to the key, so the message is never blank.
    std::string text = Locales::loaded() ? Locales::text("connect_failure") : "";
    return text.empty() ? "connect_failure" : text;
}

}  // namespace

Downloader::Downloader(platform::HttpClient& client, std::string request, std::filesystem::path file)
    : client_(client), request_(std::move(request)), file_(std::move(file)) {}

Downloader::~Downloader() {
    *alive_ = false;
    cancel_.cancel();
}

platform::HttpClient& Downloader::defaultClient() { return ApplicationContext::current().assetClient(); }

void Downloader::install(std::shared_ptr<platform::HttpClient> client) {
    ApplicationContext::current().setAssetClient(std::move(client));
}

void Downloader::download() {
    // started_ is not cleared after a failure, so a retry takes a new Downloader.
    if (started_) throw std::logic_error("[Downloader] one download per downloader");
    started_ = true;
    // Held weakly on purpose: a shared copy inside the callbacks would keep the flag from ever
    // expiring.
    std::weak_ptr<bool> alive = alive_;
    auto progress = [this, alive](std::uint64_t loaded, std::uint64_t total) {
        if (alive.expired()) return;
        dispatchEventWith(PROGRESS, Progress{loaded, total});
    };
    // The limit covers the whole transfer, request to last byte; progress does not extend it.
    client_.download(platform::HttpRequest::get(request_).timeout(TIMEOUT_MS), file_, progress, cancel_)
        .then(
            [this, alive](const platform::HttpDownload& d) {
                // Nobody is left to take the file, so it is deleted rather than left behind.
                if (alive.expired()) {
                    std::error_code ignored;
                    std::filesystem::remove(d.temporaryFile, ignored);
                    return;
                }
                // An HTTP error status arrives here as a finished transfer, not in the error
                // callback, and its body must not be renamed into place.
                if (!d.ok()) {
                    std::error_code ignored;
                    std::filesystem::remove(d.temporaryFile, ignored);
                    fail(ErrorCode::ASSET_DOWNLOAD_FIALED_1, "HTTP status " + std::to_string(d.status));
                    return;
                }
                std::error_code ec;
                std::filesystem::rename(d.temporaryFile, file_, ec);
                if (ec) {
                    std::error_code ignored;
                    std::filesystem::remove(d.temporaryFile, ignored);
                    fail(ErrorCode::ASSET_DOWNLOAD_FIALED_2, ec.message());
                    return;
                }
                dispatchEventWith(COMPLETE);
            },
            [this, alive](const platform::Error& e) {
                if (alive.expired()) return;
                // Code 1 covers whatever is neither a timeout (3) nor a file error (2).
                int code = ErrorCode::ASSET_DOWNLOAD_FIALED_1;
                if (e.name() == platform::HttpClient::TIMEOUT_ERROR) code = ErrorCode::ASSET_DOWNLOAD_FIALED_3;
                if (e.name() == platform::HttpClient::FILE_ERROR) code = ErrorCode::ASSET_DOWNLOAD_FIALED_2;
                fail(code, e.message());
            })
        .done();
}

void Downloader::fail(int code, const std::string& reason) {
    // The reason is kept for the provider's trace: screens show "connect_failure" with the code.
    reason_ = reason;
    dispatchEventWith(IO_ERROR, platform::Error::named("IOError", failureText(), code));
}

}  // namespace rabbit
