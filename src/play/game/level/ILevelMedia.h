// ILevelMedia: what the level model and the play take from the asset groups and the players:
// the two common JSON assets, pictures by name, sounds, music and the rabbit models.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/actor/IActorGraphic.h"

namespace platform {
class Timeline;
}

namespace rabbit {

class MotionController;

class ILevelMedia {
public:
    virtual ~ILevelMedia() = default;
    // A JSON asset of the game group ("JSON_CONFIG", "JSON_METADATA"), or none when missing.
    virtual std::optional<nlohmann::json> getJSON(const std::string& name) = 0;
    // A new frame-animation clip; a missing one comes back as a placeholder, never none.
    virtual std::shared_ptr<IPicture> getClip(const std::string& name) = 0;
    // A new image of one frame of that clip; a missing one comes back as a placeholder.
    virtual std::shared_ptr<IPicture> getImage(const std::string& name, int frame) = 0;
    // A new empty container sprite, for pictures that turn or scale inside another.
    virtual std::shared_ptr<IActorGraphic> newContainer() = 0;
    // A new image of the system group (item icons); media without groups give the game group's.
    virtual std::shared_ptr<IPicture> getSystemImage(const std::string& name, int frame) { return getImage(name, frame); }
    // A timeline animation of the game group ("REEL_GAME_EFFECT" ...), or none when missing;
    // media without groups have none.
    virtual std::shared_ptr<const platform::Timeline> getReelTimeline(const std::string&) { return nullptr; }
    // Plays a sound effect of the game group once.
    virtual void playSound(const std::string& soundId) = 0;
    // Starts a music track of the game group, looped, as the one current track; media without
    // music stay silent.
    virtual void playMusic(const std::string&) {}
    // The controller of a loaded rabbit model ("USAGI_0001" ...), the same object on every
    // call, or none when the model is not loaded; media without models give none.
    virtual std::shared_ptr<MotionController> getModel3D(const std::string&) { return nullptr; }
};

}  // namespace rabbit
