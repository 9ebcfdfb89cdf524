// PollenParticle: a speck of light that rises and wavers beside the actor it follows (a switch
// turning on, an item taken) and fades out in 99 steps.
#pragma once

#include "game/actor/effect/EffectActor.h"
#include "game/actor/effect/FollowedActor.h"

namespace rabbit {

class PollenParticle : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_PIXELLIGHT";

    // Follows the parent at that offset; once the parent is gone it stays where it was.
    PollenParticle(IActor& parent, double offsetX, double offsetY);

    void initialize() override;
    void main() override;

    double offsetX() const { return offsetX_; }
    double offsetY() const { return offsetY_; }
    double rise() const { return vy_; }

private:
    FollowedActor parent_;
    double offsetX_, offsetY_;
    double vy_;
};

}  // namespace rabbit
