// SizedPictureMedia: level media whose pictures are plain squares of a size, pivot and colour
// given by name (any other name: an 8 × 8 white square), counting what was asked for; no JSON,
// no sounds. For scenery laid out from its pictures' sizes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/level/ILevelMedia.h"

namespace testsupport {

class SizedPictureMedia : public rabbit::ILevelMedia {
public:
    struct Picture {
        double width = 8, height = 8, pivotX = 0, pivotY = 0;
        std::uint32_t argb = 0xFFFFFFFF;
    };
    std::map<std::string, Picture> pictures;
    // How many pictures of each name were made.
    std::map<std::string, int> made;

    std::optional<nlohmann::json> getJSON(const std::string&) override { return std::nullopt; }
    std::shared_ptr<rabbit::IPicture> getClip(const std::string& name) override { return picture(name); }
    std::shared_ptr<rabbit::IPicture> getImage(const std::string& name, int) override { return picture(name); }
    std::shared_ptr<rabbit::IActorGraphic> newContainer() override;
    void playSound(const std::string&) override {}

private:
    std::shared_ptr<rabbit::IPicture> picture(const std::string& name);
};

}  // namespace testsupport
