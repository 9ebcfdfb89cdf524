/*
 * Answers a stage's requests for media by passing them to one of two asset groups and wrapping the
 * pictures for the display tree. Each request looks its group up afresh through game() or system()
 * and has its own answer when there is none: a placeholder picture, an empty result or silence.
 */
#include "game/level/AssetLevelMedia.h"

#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "animation/controller/MotionController.h"
#include "game/actor/ActorGraphic.h"
#include "game/actor/DisplayPicture.h"
#include "media/MusicPlayer.h"
#include "media/SoundPlayer.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"

namespace rabbit {

AssetLevelMedia::AssetLevelMedia(std::shared_ptr<AssetProvider> game, std::shared_ptr<AssetProvider> system)
    : game_(std::move(game)), system_(std::move(system)) {}

// A group given to the constructor wins; otherwise the shared one is read at this moment, so
// replacing it affects the next request. The result can be null, and callers test for that.
std::shared_ptr<AssetProvider> AssetLevelMedia::game() const { return game_ ? game_ : GameAssets::assets; }
std::shared_ptr<AssetProvider> AssetLevelMedia::system() const { return system_ ? system_ : SystemAssets::assets; }

std::optional<nlohmann::json> AssetLevelMedia::getJSON(const std::string& name) {
    auto group = game();
    if (!group) return std::nullopt;
    // An absent group and an absent entry both come out as nullopt, so the caller cannot tell them
    // apart.
    auto json = group->getJSON(name);
    if (!json) return std::nullopt;
    return *json;
}

std::shared_ptr<IPicture> AssetLevelMedia::getClip(const std::string& name) {
    auto group = game();
    if (!group) return DisplayPicture::of(name, platform::Image(AssetProvider::placeholder()));
    // The clip is dereferenced at once, which relies on the group returning an object for the
    // name.
    return DisplayPicture::of(name, *group->getClip(name));
}

std::shared_ptr<IPicture> AssetLevelMedia::imageOf(const std::shared_ptr<AssetProvider>& group, const std::string& name,
                                                   int frame) {
    // The placeholder still carries the requested name, so the picture can be identified.
    if (!group) return DisplayPicture::of(name, platform::Image(AssetProvider::placeholder()));
    return DisplayPicture::of(name, *group->getImage(name, frame));
}

std::shared_ptr<IPicture> AssetLevelMedia::getImage(const std::string& name, int frame) {
    return imageOf(game(), name, frame);
}

std::shared_ptr<IPicture> AssetLevelMedia::getSystemImage(const std::string& name, int frame) {
    return imageOf(system(), name, frame);
}

std::shared_ptr<const platform::Timeline> AssetLevelMedia::getReelTimeline(const std::string& name) {
    auto group = game();
    return group ? group->getReelTimeline(name) : nullptr;
}

std::shared_ptr<IActorGraphic> AssetLevelMedia::newContainer() { return std::make_shared<ActorGraphic>(nullptr); }

void AssetLevelMedia::playSound(const std::string& soundId) {
    // The local pointer keeps the group alive during the call, even if the shared one is replaced
    // meanwhile.
    if (auto group = game()) SoundPlayer::play(*group, soundId);
}

void AssetLevelMedia::playMusic(const std::string& name) {
    if (auto group = game()) MusicPlayer::play(*group, name);
}

std::shared_ptr<MotionController> AssetLevelMedia::getModel3D(const std::string& name) {
    // The order matters: a model found in the game group hides one of the same name in the system
    // group. A missing group is skipped, and null means that neither has it.
    for (const auto& group : {game(), system()})
        if (group)
            if (auto controller = group->getModel3D<MotionController>(name)) return controller;
    return nullptr;
}

}  // namespace rabbit
