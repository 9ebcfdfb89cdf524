// AssetLevelMedia: the level media of a play drawn on screen: JSON, pictures and clips of the
// game's asset group (item icons of the system group) as display-tree pictures, its sounds
// through the sound player. The stage screen installs it (LevelMedia::set) for its play.
#pragma once

#include <memory>

#include "game/level/ILevelMedia.h"

namespace rabbit {

class AssetProvider;

class AssetLevelMedia : public ILevelMedia {
public:
    // The groups of the play; none takes the game's current ones (GameAssets, SystemAssets)
    // at each call. A missing group answers like a missing asset.
    explicit AssetLevelMedia(std::shared_ptr<AssetProvider> game = nullptr, std::shared_ptr<AssetProvider> system = nullptr);

    std::optional<nlohmann::json> getJSON(const std::string& name) override;
    std::shared_ptr<IPicture> getClip(const std::string& name) override;
    std::shared_ptr<IPicture> getImage(const std::string& name, int frame) override;
    std::shared_ptr<IPicture> getSystemImage(const std::string& name, int frame) override;
    std::shared_ptr<const platform::Timeline> getReelTimeline(const std::string& name) override;
    // A display-tree sprite that draws the pictures added to it.
    std::shared_ptr<IActorGraphic> newContainer() override;
    // A sound the group lacks is traced by the sound player and stays silent.
    void playSound(const std::string& soundId) override;
    // The game group's track, looped, as the one current track.
    void playMusic(const std::string& name) override;
    // A rabbit model's controller of the game group, else of the system group.
    std::shared_ptr<MotionController> getModel3D(const std::string& name) override;

private:
    std::shared_ptr<AssetProvider> game() const;
    std::shared_ptr<AssetProvider> system() const;
    static std::shared_ptr<IPicture> imageOf(const std::shared_ptr<AssetProvider>& group, const std::string& name,
                                             int frame);

    std::shared_ptr<AssetProvider> game_;
    std::shared_ptr<AssetProvider> system_;
};

}  // namespace rabbit
