/*
 * Gives bouncing steps one scale offset, springScale, which a tween carries from a squash back to
 * 0, and the effects and push that accompany a bounce.
 */
#include "game/level/behavior/SpringStepBehavior.h"

#include <cmath>

#include "game/IRabbitGameBody.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/StepData.h"

namespace rabbit {

void SpringStepBehavior::onInit() {
    springScale = 0;
    step->height = conf_BaseHeight;
}

void SpringStepBehavior::addBounceEffects(IPlayer& rabbit) {
    rabbit.addJumpSmoke();
    if (IRabbitGameBody* body = gameBody() ? gameBody() : rabbit.scene()) {
        body->actorFactory().splashParticles(rabbit, SPLASH_COUNT, SPLASH_MIN_SPEED, SPLASH_MAX_SPEED, SPLASH_MIN_RISE,
                                             SPLASH_MAX_RISE);
    }
    rabbit.addShockWave(1);
}

void SpringStepBehavior::startSpring() {
    // The running tween jumps to its end values here, so the squash has to be written afterwards,
    // or a spring cut short would put it back to 0.
    finishTween();
    springScale = SPRING_SQUASH;
    platform::TweenProperty spring{[this] { return springScale; }, [this](double v) { springScale = v; }};
    playTween(platform::Tween::seconds(SPRING_SECONDS, platform::Easing::elasticOutWith(SPRING_AMPLITUDE, SPRING_PERIOD))
                  .to(spring, 0));
}

void SpringStepBehavior::nudge(IPlayer& rabbit) const {
    if (std::hypot(rabbit.vx(), rabbit.vy()) >= V_ZERO_THRESHOLD) return;
    const double dx = rabbit.x() - step->x;
    const double dy = rabbit.y() - step->y;
    const double d = std::hypot(dx, dy);
    // With dx 3 and dy 4, d is 5 and the rabbit gains (0.6, 0.8) on top of its small remaining
    // speed.
    rabbit.setVx(rabbit.vx() + (d > 0 ? dx / d : 0.0));
    rabbit.setVy(rabbit.vy() + (d > 0 ? dy / d : -1.0));
}

}  // namespace rabbit
