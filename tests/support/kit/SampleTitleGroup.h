// SampleTitleGroup: the title asset group made of the sample content tree (its design document
// and the scenery sheet), loaded through the game's own provider and installed as the title group
// while the object lives. Make it after a SampleSystemGroup, whose loopback server it uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rabbit {
class AssetProvider;
}

namespace testsupport {

class SampleTitleGroup {
public:
    static const std::vector<std::string>& titleAssets();

    explicit SampleTitleGroup(const std::vector<std::string>& ids = titleAssets());
    ~SampleTitleGroup();
    SampleTitleGroup(const SampleTitleGroup&) = delete;
    SampleTitleGroup& operator=(const SampleTitleGroup&) = delete;

    const std::shared_ptr<rabbit::AssetProvider>& provider() const { return provider_; }

private:
    std::shared_ptr<rabbit::AssetProvider> provider_;
};

}  // namespace testsupport
