// SampleGameGroup: the stage asset group made of assets of the sample content tree, loaded through
// the game's own provider and installed as the game group while the object lives. Make it after a
// SampleSystemGroup, whose loopback asset server and catalogue it uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rabbit {
class AssetProvider;
}

namespace testsupport {

// Loads the sample assets into the provider one after another on the current loop; throws naming
// the fixture and the first asset that does not load.
void loadSampleAssets(rabbit::AssetProvider& provider, const std::vector<std::string>& ids, const std::string& fixture);

// The system group's assets the windows of a play draw with: the kit's, the play windows' sheet,
// the item icons and the in-game design.
std::vector<std::string> playWindowSystemAssets();

class SampleGameGroup {
public:
    explicit SampleGameGroup(const std::vector<std::string>& ids);
    ~SampleGameGroup();
    SampleGameGroup(const SampleGameGroup&) = delete;
    SampleGameGroup& operator=(const SampleGameGroup&) = delete;

    const std::shared_ptr<rabbit::AssetProvider>& provider() const { return provider_; }

private:
    std::shared_ptr<rabbit::AssetProvider> provider_;
};

}  // namespace testsupport
