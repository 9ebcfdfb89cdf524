// ILevelMedia: what the level model takes from the game asset group and the sound player:
// the two common JSON assets, step pictures by name, and landing sounds.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/actor/IActorGraphic.h"

namespace rabbit {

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
    // Plays a sound effect of the game group once.
    virtual void playSound(const std::string& soundId) = 0;
};

}  // namespace rabbit
