/*
 * Hands out the current context's map by reference, so whatever a caller adds or erases changes
 * the shared state itself.
 */
#include "assets/DownloadsInFlight.h"

#include "assets/Downloader.h"
#include "core/ApplicationContext.h"

namespace rabbit {

DownloadsInFlight::DownloadsInFlight() = default;

DownloadsInFlight::~DownloadsInFlight() = default;

std::map<std::string, std::shared_ptr<Downloader>>& DownloadsInFlight::current() {
    return ApplicationContext::current().state<DownloadsInFlight>().byFile_;
}

}  // namespace rabbit
