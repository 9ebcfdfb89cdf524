// IActorManager: the owner of every actor of one play, as the level model adds to it.
#pragma once

#include <memory>

#include "game/actor/IActor.h"

namespace rabbit {

class IActorManager {
public:
    virtual ~IActorManager() = default;
    // Takes ownership, runs the actor's initialisation at once (which registers it in its pool
    // and its graphic in its layer) and returns it. Never fails.
    virtual IActor& addObject(std::unique_ptr<IActor> actor) = 0;
};

}  // namespace rabbit
