// SwitchLight: the glow over a step that turns on; it follows the step's view and fades in 70
// steps.
#pragma once

#include "game/actor/effect/EffectActor.h"
#include "game/actor/effect/FollowedActor.h"

namespace rabbit {

class ICylinderActor;

class SwitchLight : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_SWITCHFLASH";
    static constexpr int LIFE = 70;
    // The view radius the glow's picture is drawn for.
    static constexpr double DESIGN_RADIUS = 37.5;

    explicit SwitchLight(ICylinderActor& view);

    void initialize() override;
    void main() override;

private:
    FollowedActor parent_;
    double viewRadius_;
};

}  // namespace rabbit
