// SampleSystemGroup: the system asset group made of assets of the sample content tree the build
// writes (content/ through the content tool), loaded through the game's own provider from a
// loopback asset server on the current loop, and installed as the system group (with its locale
// texts) while the object lives. Tests of windows and screens draw with the real pictures and
// design document this way.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rabbit {
class AssetProvider;
}

namespace testsupport {

class AssetServer;
class TempDir;

class SampleSystemGroup {
public:
    // The pictures, documents and texts the interface kit draws with.
    static const std::vector<std::string>& kitAssets();

    explicit SampleSystemGroup(const std::vector<std::string>& ids = kitAssets());
    ~SampleSystemGroup();
    SampleSystemGroup(const SampleSystemGroup&) = delete;
    SampleSystemGroup& operator=(const SampleSystemGroup&) = delete;

    const std::shared_ptr<rabbit::AssetProvider>& provider() const { return provider_; }
    // The loopback server of the sample tree: other groups load from it too, and tests make it fail.
    AssetServer& server() const { return *server_; }

private:
    std::unique_ptr<TempDir> cache_;
    std::unique_ptr<AssetServer> server_;
    std::shared_ptr<rabbit::AssetProvider> provider_;
};

}  // namespace testsupport
