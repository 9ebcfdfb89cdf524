// Shadow: the round shadow on the ground under an item or the rabbit; it follows its target and
// grows smaller and fainter the higher the target is. Its owner sets its height (the ground under
// it) and vanishes it.
#pragma once

#include "game/actor/effect/EffectActor.h"
#include "game/actor/effect/FollowedActor.h"

namespace rabbit {

class Shadow : public EffectActor {
public:
    static constexpr const char* PICTURE = "OBJ_SHADOW";
    static constexpr double MIN_ALPHA = 0.3;

    explicit Shadow(IActor& target);

    void initialize() override;
    void main() override;

private:
    FollowedActor target_;
};

}  // namespace rabbit
