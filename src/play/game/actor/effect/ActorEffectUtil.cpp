/*
 * Builds an effect, gives it the actor's position plus an offset and its starting values, and only
 * then moves its ownership into the actor through addObject. The position is read once: from then
 * on these effects move by their own speeds and do not follow the actor. The ring of smokes goes
 * through the single-puff function, so both share one setup.
 */
#include "game/actor/effect/ActorEffectUtil.h"

#include <memory>

#include "game/actor/Actor.h"
#include "game/actor/ICylinderActor.h"
#include "game/actor/effect/PurpleSmoke.h"
#include "game/actor/effect/ShockWave.h"
#include "game/actor/effect/SplashParticle.h"
#include "utils/MathEx.h"

namespace rabbit {

void ActorEffectUtil::circleSmoke(IActor& actor, double radius, int numSmokes) {
    for (int i = 0; i < numSmokes; ++i) {
        // The angle is in 256ths of a turn. Separate radii for x and y scatter the points over the
        // whole oval. Place and speed use the same angle, so their signs agree and a puff drifts
        // away from the centre.
        const double a = MathEx::rand(0, 256);
        const double r1 = MathEx::rand(0, radius), r2 = MathEx::rand(0, radius);
        const double s1 = MathEx::rand(0, 10), s2 = MathEx::rand(0, 10);
        smoke(actor, MathEx::vx(a, r1), MathEx::vy(a, r2) / Actor::COMP, -10, MathEx::vx(a, s1),
              MathEx::vy(a, s2) / Actor::COMP, -2 - MathEx::rand(0, 4));
    }
}

PurpleSmoke& ActorEffectUtil::smoke(IActor& actor, double offsetX, double offsetY, double offsetZ, double vx, double vy,
                                    double vz) {
    auto puff = std::make_unique<PurpleSmoke>();
    puff->setX(actor.x() + offsetX);
    puff->setY(actor.y() + offsetY);
    puff->setZ(actor.z() + offsetZ);
    puff->vx = vx;
    puff->vy = vy;
    puff->vz = vz;
    // The puff has been moved away by now, so the caller can only reach it through what addObject
    // returns; the reference cast throws std::bad_cast if that is another type.
    return dynamic_cast<PurpleSmoke&>(actor.addObject(std::move(puff)));
}

void ActorEffectUtil::shockWave(IActor& actor, double scale, double offsetX, double offsetY, double offsetZ) {
    auto wave = std::make_unique<ShockWave>();
    // ShockWave::initialize reads this field, so it is set before the wave is handed over.
    wave->scale = scale;
    wave->setX(actor.x() + offsetX);
    wave->setY(actor.y() + offsetY);
    wave->setZ(actor.z() + offsetZ);
    actor.addObject(std::move(wave));
}

void ActorEffectUtil::splashParticles(ICylinderActor& actor, int num, double minSpeed, double maxSpeed,
                                      double minHeight, double maxHeight) {
    for (int i = 0; i < num; ++i) {
        auto drop = std::make_unique<SplashParticle>();
        // Maps a random number from 0 to 1 onto -radius to radius: with radius 30, 0.75 gives +15.
        drop->setX(actor.x() + (MathEx::random() - 0.5) * 2 * actor.radius());
        drop->setY(actor.y() + (MathEx::random() - 0.5) * 2 * actor.radius() / Actor::COMP);
        drop->setZ(0);
        // Directions over a turn and a half of 256ths: the spread the splashes were tuned with.
        drop->dir = MathEx::rand(0, 360);
        drop->speed = MathEx::rand(minSpeed, maxSpeed);
        drop->vz = -MathEx::rand(minHeight, maxHeight);
        actor.addObject(std::move(drop));
    }
}

}  // namespace rabbit
