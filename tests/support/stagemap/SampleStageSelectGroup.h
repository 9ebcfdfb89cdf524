// SampleStageSelectGroup: the map's asset group of one area ("STAGE_SELECT_" + area id: its
// layout document and sprite sheet) made of the sample content tree, loaded through the game's
// own provider and installed as the map's group while the object lives. Make it after a
// SampleSystemGroup, whose loopback server it uses.
#pragma once

#include <memory>
#include <string>

namespace rabbit {
class AssetProvider;
}

namespace testsupport {

class SampleStageSelectGroup {
public:
    explicit SampleStageSelectGroup(const std::string& areaId);
    ~SampleStageSelectGroup();
    SampleStageSelectGroup(const SampleStageSelectGroup&) = delete;
    SampleStageSelectGroup& operator=(const SampleStageSelectGroup&) = delete;

    const std::shared_ptr<rabbit::AssetProvider>& provider() const { return provider_; }

private:
    std::shared_ptr<rabbit::AssetProvider> provider_;
};

}  // namespace testsupport
