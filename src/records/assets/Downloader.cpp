#include "assets/Downloader.h"

#include <system_error>

#include "data/StorageFault.h"
#include "locales/Locales.h"
#include "net/RunHttpClients.h"
#include "platform/http/HttpRequest.h"
#include "platform/runtime/Log.h"
#include "utils/ErrorCode.h"

namespace rabbit {

namespace {

// The text of every failure; before the locale texts are loaded the code alone tells the cause.
std::string failureText() {
    std::string text = Locales::loaded() ? Locales::text("connect_failure") : "";
    return text.empty() ? "connect_failure" : text;
}

}  // namespace

Downloader::Downloader(platform::HttpClient& client, std::string request, std::filesystem::path file)
    : client_(client), request_(std::move(request)), file_(std::move(file)) {}

Downloader::~Downloader() {
    lifetime_.end();
    done_.reject(platform::CancelToken::cancelledError("[Downloader] the download was dropped"));
}

platform::HttpClient& Downloader::defaultClient() { return RunHttpClients::current().assetClient(); }

void Downloader::install(std::shared_ptr<platform::HttpClient> client) {
    RunHttpClients::current().setAssetClient(std::move(client));
}

void Downloader::download() {
    if (started_) throw std::logic_error("[Downloader] one download per downloader");
    started_ = true;
    const platform::CancelToken& token = lifetime_.token();
    auto progress = token.guard([this](std::uint64_t loaded, std::uint64_t total) {
        dispatchEventWith(PROGRESS, Progress{loaded, total});
    });
    // The limit covers the whole transfer, request to last byte; progress does not extend it.
    auto request = platform::HttpRequest::get(request_).timeout(TIMEOUT_MS);
    if (maxBytes_) request.maxBodyBytes(*maxBytes_);
    auto transfer = client_.download(request, file_, progress, token);
    // A download that finished just as its downloader went: its file is nobody's.
    transfer.done([token](const platform::HttpDownload& d) {
        if (!token.isCancelled()) return;
        std::error_code ignored;
        std::filesystem::remove(d.temporaryFile, ignored);
    }, [](const platform::Error&) {});
    transfer.bind(token)
        .then(
            [this](const platform::HttpDownload& d) {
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
                    fail(ErrorCode::ASSET_DOWNLOAD_FIALED_2, ec.message(), ec.value());
                    return;
                }
                done_.resolve();
                dispatchEventWith(COMPLETE);
            },
            [this](const platform::Error& e) {
                if (platform::CancelToken::isCancellation(e)) {
                    // The client went away (or was told to drop everything): nobody answers now.
                    reason_ = e.message();
                    done_.reject(e);
                    return;
                }
                int code = ErrorCode::ASSET_DOWNLOAD_FIALED_1;
                if (e.name() == platform::HttpClient::TIMEOUT_ERROR) code = ErrorCode::ASSET_DOWNLOAD_FIALED_3;
                if (e.name() == platform::HttpClient::FILE_ERROR) code = ErrorCode::ASSET_DOWNLOAD_FIALED_2;
                fail(code, e.message(), code == ErrorCode::ASSET_DOWNLOAD_FIALED_2 ? e.code() : 0);
            })
        .done();
}

void Downloader::fail(int code, const std::string& reason, int systemError) {
    // The reason is kept for the provider's trace: screens show "connect_failure" with the code,
    // except when the cache folder took no file: no signal helps that, so the error's text says
    // what it is with the system's reason, and the console names the folder.
    reason_ = reason;
    std::string text = failureText();
    if (code == ErrorCode::ASSET_DOWNLOAD_FIALED_2) {
        platform::Log::error("[Downloader] the cache folder " + file_.parent_path().string() + " takes no file: " + reason);
        text = StorageFault::dialogText(platform::Error("", systemError));
    }
    auto error = platform::Error::named("IOError", text, code);
    done_.reject(error);
    dispatchEventWith(IO_ERROR, error);
}

}  // namespace rabbit
