// TweenEffect: an effect timed by the tween library in seconds rather than by fixed steps; its
// tweens stop with it. Without a tween clock (a run with no frames) they end at once.
#pragma once

#include "game/actor/effect/EffectActor.h"
#include "platform/tween/Tween.h"
#include "platform/runtime/CancelToken.h"

namespace rabbit {

class TweenEffect : public EffectActor {
public:
    void dispose() override;

protected:
    TweenEffect() = default;
    // Plays the tween under the effect's owner token on the tween clock.
    void play(platform::Tween tween);

private:
    // Its tweens' owner: ends when the effect is disposed.
    platform::Lifetime tweens_;
};

}  // namespace rabbit
