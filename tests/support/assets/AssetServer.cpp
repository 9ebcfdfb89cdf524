/*
 * Serves files of a folder over HTTPS and misbehaves for chosen files. Each request reaches
 * `serve`, which counts it, looks up the file's fault and waits if it is stalled, all under one
 * mutex; the file is then read and answered without the lock. Tests change faults and read
 * counters from their own thread through the same mutex. Changes that may free a stalled request
 * also notify the condition variable.
 */
#include "support/assets/AssetServer.h"

#include <fstream>
#include <iterator>

#include "platform/files/Settings.h"

namespace testsupport {

AssetServer::AssetServer(std::filesystem::path folder) : folder_(std::move(folder)) {
    server_ = std::make_unique<HttpsTestServer>();
    // The pattern needs at least one character after the base path, so `serve` gets a non-empty
    // name and may look at its first character.
    server_->get(std::string(BASE_PATH) + "(.+)", [this](const httplib::Request& req, httplib::Response& res) {
        serve(req.matches[1].str(), res);
    });
}

// Stalled handlers are woken before the server is destroyed, while the mutex and the condition
// variable they use still exist. They see `stopping_` and answer 503.
AssetServer::~AssetServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    server_.reset();
}

std::string AssetServer::origin() const { return server_->url("/"); }

std::string AssetServer::url(const std::string& file) const { return server_->url(std::string(BASE_PATH) + file); }

void AssetServer::use() const {
    platform::Settings::set("ASSET_SERVER_ORIGIN", origin());
    platform::Settings::set("CA_FILE", HttpsTestServer::trustedCaFile());
}

void AssetServer::setFault(const std::string& file, Fault fault) {
    {
        std::lock_guard lock(mutex_);
        if (fault == Fault::None)
            faults_.erase(file);
        else
            faults_[file] = fault;
    }
    // A stalled request rechecks its file's fault when woken, so any change away from Stall lets
    // it go on.
    released_.notify_all();
}

void AssetServer::clearFaults() {
    {
        std::lock_guard lock(mutex_);
        faults_.clear();
    }
    released_.notify_all();
}

void AssetServer::releaseStalled() {
    {
        std::lock_guard lock(mutex_);
        // A counter rather than a flag, so nothing has to be reset. A request stalled at
        // generation 0 goes on once this is 1, while one arriving later records 1 and stalls
        // again, since the fault itself stays set.
        ++releaseGeneration_;
    }
    released_.notify_all();
}

std::size_t AssetServer::requests(const std::string& file) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(file);
    return it == counts_.end() ? 0 : it->second;
}

std::vector<std::string> AssetServer::requestOrder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_;
}

std::size_t AssetServer::totalRequests() const {
    std::lock_guard lock(mutex_);
    return total_;
}

std::size_t AssetServer::stalledNow() const {
    std::lock_guard lock(mutex_);
    return stalled_;
}

void AssetServer::resetCounts() {
    std::lock_guard lock(mutex_);
    counts_.clear();
    order_.clear();
    // `stalled_` is left alone: requests still waiting will each take one off it when they wake.
    total_ = 0;
}

void AssetServer::serve(const std::string& file, httplib::Response& res) {
    Fault fault = Fault::None;
    {
        std::unique_lock lock(mutex_);
        // Counting comes before the fault is applied, so failed, missing and stalled requests are
        // counted too.
        ++counts_[file];
        ++total_;
        order_.push_back(file);
        if (auto it = faults_.find(file); it != faults_.end()) fault = it->second;
        if (fault == Fault::Stall) {
            ++stalled_;
            const std::size_t generation = releaseGeneration_;
            // The wait gives up the mutex, so other requests and the test's calls go on meanwhile.
            // The condition is checked again after each wake-up, because a notification may
            // concern another file.
            released_.wait(lock, [&] {
                auto it = faults_.find(file);
                return stopping_ || releaseGeneration_ != generation || it == faults_.end() || it->second != Fault::Stall;
            });
            --stalled_;
            if (stopping_) {
                res.status = 503;
                return;
            }
            // A released request is answered normally, even if its file was switched from Stall to
            // another fault; the new fault applies to later requests.
            fault = Fault::None;
        }
    }
    if (fault == Fault::Fail) {
        res.status = 500;
        return;
    }
    // Only plain relative names below the folder are served.
    if (file.find("..") != std::string::npos || file.front() == '/') {
        res.status = 400;
        return;
    }
    std::ifstream in(folder_ / file, std::ios::binary);
    if (fault == Fault::Missing || !in) {
        res.status = 404;
        return;
    }
    auto body = std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (fault == Fault::Truncate) {
        const std::size_t cut = body->size() / 2;
        // The provider runs after `serve` has returned, so it shares ownership of the body. For a
        // 10-byte file it announces 10 bytes, sends 5, and fails when asked for offset 5.
        res.set_content_provider(body->size(), "application/octet-stream",
                                 [body, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     if (offset >= cut) return false;  // closes the connection
                                     return sink.write(body->data() + offset, std::min(length, cut - offset));
                                 });
        return;
    }
    res.set_content(*body, "application/octet-stream");
}

}  // namespace testsupport
