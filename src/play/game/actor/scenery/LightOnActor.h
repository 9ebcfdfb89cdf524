// LightOnActor: a light of the darkness that follows an actor at an offset; the spotlight keeps
// one record per followed light and drops it once its actor has gone.
#pragma once

#include <memory>

#include "game/actor/Actor.h"

namespace rabbit {

class IPicture;

// An actor only by descent: it is never added to the actor manager.
class LightOnActor : public Actor {
public:
    LightOnActor(IActor& target, std::shared_ptr<IPicture> light, double offsetX, double offsetY);

    const std::shared_ptr<IPicture>& getLightImage() const { return light_; }
    // Whether the followed actor is still there: not vanished, nor already released by the
    // manager (a weak handle tells, so a gone actor is never touched).
    bool targetExists() const;

    double offsetX;
    double offsetY;
    // The followed actor; read only while it exists.
    IActor* target;

private:
    std::shared_ptr<IPicture> light_;
    std::weak_ptr<Actor> held_;
    bool tracked_ = false;
};

}  // namespace rabbit
