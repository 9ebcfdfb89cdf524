// ActorEffectUtil: the bursts of effects that several callers share: smoke rings, single puffs,
// shock waves and splashes of water drops, each added through the given actor.
#pragma once

namespace rabbit {

class IActor;
class ICylinderActor;
class PurpleSmoke;

class ActorEffectUtil {
public:
    ActorEffectUtil() = delete;

    // numSmokes purple smokes thrown out from random points of an oval of that radius around
    // the actor, 10 above it.
    static void circleSmoke(IActor& actor, double radius, int numSmokes);
    // One purple smoke at the actor's position plus the offsets, with the speeds.
    static PurpleSmoke& smoke(IActor& actor, double offsetX, double offsetY, double offsetZ, double vx, double vy,
                              double vz);
    static void shockWave(IActor& actor, double scale = 1, double offsetX = 0, double offsetY = 0, double offsetZ = 0);
    // num water drops from random points of the actor's ground box at water level, thrown in
    // random directions at a speed in [minSpeed, maxSpeed) and upward in [minHeight, maxHeight).
    static void splashParticles(ICylinderActor& actor, int num, double minSpeed, double maxSpeed, double minHeight,
                                double maxHeight);
};

}  // namespace rabbit
