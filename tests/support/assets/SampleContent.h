// SampleContent: asset groups loaded from the sample asset tree the build writes (content/*.txt
// through the content tool), over a loopback asset server, the way the game loads them: tests and
// benchmarks that draw a play see the pictures the stage screen shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "support/assets/AssetServer.h"
#include "support/assets/MemoryRevisionStore.h"

namespace platform {
class EventLoop;
class HttpClient;
}

namespace rabbit {
class AssetProvider;
}

namespace testsupport {

class SampleContent {
public:
    // The tree the build wrote; the loop runs the downloads. Sets the cache folder and the asset
    // server's origin for the run; the destructor puts the settings back.
    explicit SampleContent(platform::EventLoop& loop);
    ~SampleContent();
    SampleContent(const SampleContent&) = delete;
    SampleContent& operator=(const SampleContent&) = delete;

    // A provider holding the families and single entries named, loaded in order; throws with
    // the failure's message when one does not load.
    std::shared_ptr<rabbit::AssetProvider> load(const std::vector<std::string>& families,
                                                const std::vector<std::string>& entries = {});

private:
    platform::EventLoop& loop_;
    TempDir cache_;
    AssetServer server_;
    MemoryRevisionStore store_;
    std::unique_ptr<platform::HttpClient> client_;
    std::vector<std::shared_ptr<rabbit::AssetProvider>> providers_;
};

}  // namespace testsupport
