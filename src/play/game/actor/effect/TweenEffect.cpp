/*
 * Ties a tween to the effect's token, then runs it on the current clock or, without one, finishes
 * it immediately.
 */
#include "game/actor/effect/TweenEffect.h"

namespace rabbit {

void TweenEffect::play(platform::Tween tween) {
    tween.owner(tweens_.token());
    if (platform::TweenClock* clock = platform::TweenClock::currentOrNull()) {
        tween.play(*clock);
    } else {
        tween.playManual();
        tween.finish();
    }
}

void TweenEffect::dispose() {
    tweens_.end();
    EffectActor::dispose();
}

}  // namespace rabbit
