// AssetServer: a loopback HTTPS asset server for tests: serves a folder under the asset base path
// "assets/1_0_7/2/", counts the requests of every file, and fails, cuts or stalls a file on demand.
//
// use() points the game at it: the settings ASSET_SERVER_ORIGIN (this server) and CA_FILE (the
// test CA); Settings::reset() undoes both. Files are read from the folder at each request, so a
// test may change them between loads. Everything is thread-safe; the server runs on its own threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/https/HttpsTestServer.h"

namespace testsupport {

class AssetServer {
public:
    static constexpr const char* BASE_PATH = "/assets/1_0_7/2/";

    enum class Fault {
        None,
        Fail,      // answers 500
        Missing,   // answers 404
        Truncate,  // announces the whole length, sends half and closes the connection
        Stall,     // holds the request unanswered until released (or the server goes away)
    };

    explicit AssetServer(std::filesystem::path folder);
    ~AssetServer();
    AssetServer(const AssetServer&) = delete;
    AssetServer& operator=(const AssetServer&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // "https://127.0.0.1:<port>/": what the setting ASSET_SERVER_ORIGIN takes.
    std::string origin() const;
    // The address of a file below the asset base path.
    std::string url(const std::string& file) const;
    // Sets ASSET_SERVER_ORIGIN and CA_FILE so that the game loads its assets from here.
    void use() const;

    // The fault of one file (its path below the base path); Fault::None clears it.
    void setFault(const std::string& file, Fault fault);
    void clearFaults();
    // Lets every stalled request go on (each is then answered normally).
    void releaseStalled();

    // Requests that reached the server for one file (stalled ones included), and in all.
    std::size_t requests(const std::string& file) const;
    std::size_t totalRequests() const;
    // Every file requested, in the order the requests arrived.
    std::vector<std::string> requestOrder() const;
    std::size_t stalledNow() const;
    void resetCounts();

private:
    void serve(const std::string& file, httplib::Response& res);

    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, Fault> faults_;
    std::map<std::string, std::size_t> counts_;
    std::vector<std::string> order_;
    std::size_t total_ = 0;
    std::size_t stalled_ = 0;
    std::size_t releaseGeneration_ = 0;
    bool stopping_ = false;
    std::unique_ptr<HttpsTestServer> server_;
};

}  // namespace testsupport
