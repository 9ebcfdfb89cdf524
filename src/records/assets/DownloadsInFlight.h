// DownloadsInFlight: the run's asset downloads in flight, by destination file (a run state of the
// application context): two loads of one file (in one provider or in two) share one transfer
// instead of writing the same file twice at once. An entry owns its downloader and goes when its
// download settles; dropping it (or the run's end) cancels the transfer.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace rabbit {

class Downloader;

class DownloadsInFlight {
public:
    DownloadsInFlight();
    ~DownloadsInFlight();
    DownloadsInFlight(const DownloadsInFlight&) = delete;
    DownloadsInFlight& operator=(const DownloadsInFlight&) = delete;

    // The current run's.
    static std::map<std::string, std::shared_ptr<Downloader>>& current();

private:
    std::map<std::string, std::shared_ptr<Downloader>> byFile_;
};

}  // namespace rabbit
