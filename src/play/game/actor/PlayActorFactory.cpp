/*
 * Turns the play's requests for actors into the drawn classes, keeping callers dependent on the
 * interfaces alone. Most methods only construct an object and pass its ownership to the caller,
 * who still has to place it and add it to the stage. The moving particles share one template that
 * fills in their speeds, and the water is chosen by area. Splashes and circles of smoke differ:
 * they return nothing and are passed to ActorEffectUtil together with the actor they start from.
 */
#include "game/actor/PlayActorFactory.h"

#include "game/actor/GoalView.h"
#include "game/actor/IBackgroundWater.h"
#include "game/actor/ISpotlight.h"
#include "game/actor/StepView.h"
#include "game/actor/effect/ActorEffectUtil.h"
#include "game/actor/effect/BalloonSmoke.h"
#include "game/actor/effect/CrossLight.h"
#include "game/actor/effect/FlashLight.h"
#include "game/actor/effect/JumpSmoke.h"
#include "game/actor/effect/PollenParticle.h"
#include "game/actor/effect/RadialLight.h"
#include "game/actor/effect/ShockWave.h"
#include "game/actor/effect/Shadow.h"
#include "game/actor/effect/Smoke.h"
#include "game/actor/effect/StarParticle.h"
#include "game/actor/effect/WarpParticle.h"
#include "game/actor/effect/WaterImpact.h"
#include "game/actor/effect/animation/ReelCommonEffect.h"
#include "game/actor/effect/animation/ReelGimickEffect.h"
#include "game/actor/effect/animation/ReelGoalEffect.h"
#include "game/actor/scenery/FallingSnow.h"
#include "game/actor/scenery/GoalLineLight.h"
#include "game/actor/scenery/Shark.h"
#include "game/actor/scenery/Spotlight.h"
#include "game/actor/water/BackgroundWater.h"
#include "game/actor/water/BackgroundWaterOcean.h"

namespace rabbit {

namespace {

// Builds a particle and sets its ground speed before the concrete type is lost: IActor is all the
// caller gets back. T needs a default constructor and assignable vx and vy members, or the
// instantiation fails to compile.
template <class T>
std::unique_ptr<IActor> moving(double vx, double vy) {
    auto effect = std::make_unique<T>();
    effect->vx = vx;
    effect->vy = vy;
    return effect;
}

}  // namespace

std::unique_ptr<IStepView> PlayActorFactory::newStepView(StepData& step) { return std::make_unique<StepView>(step); }
std::unique_ptr<IGoalView> PlayActorFactory::newGoalView(GoalData& goal) { return std::make_unique<GoalView>(goal); }
// The goal's y goes in at construction, so it must be known when the light is requested.
std::unique_ptr<IActor> PlayActorFactory::newGoalLineLight(double goalY) {
    return std::make_unique<GoalLineLight>(goalY);
}
std::unique_ptr<IActor> PlayActorFactory::newShark() { return std::make_unique<Shark>(); }
std::unique_ptr<IActor> PlayActorFactory::newReelGoalEffect() { return std::make_unique<ReelGoalEffect>(); }
std::unique_ptr<IActor> PlayActorFactory::newReelGimickEffect(const std::string& label, double scale) {
    return std::make_unique<ReelGimickEffect>(label, scale);
}
std::unique_ptr<IActor> PlayActorFactory::newWaterImpact() { return std::make_unique<WaterImpact>(); }
// The scale is a member set after construction, so it has to be written while the pointer is still
// a ShockWave.
std::unique_ptr<IActor> PlayActorFactory::newShockWave(double scale) {
    auto wave = std::make_unique<ShockWave>();
    wave->scale = scale;
    return wave;
}
// The order of the arguments matters: four doubles in a row, speeds before rises, would compile
// just as well if swapped.
void PlayActorFactory::splashParticles(ICylinderActor& actor, int count, double minSpeed, double maxSpeed,
                                       double minRise, double maxRise) {
    ActorEffectUtil::splashParticles(actor, count, minSpeed, maxSpeed, minRise, maxRise);
}
void PlayActorFactory::circleSmoke(IActor& actor, double radius, int count) {
    ActorEffectUtil::circleSmoke(actor, radius, count);
}
// Only an exact match with the ocean's id gives the ocean surface; an id such as "AREA1" gets the
// common one, so a new area works without a change here.
std::unique_ptr<IBackgroundWater> PlayActorFactory::newWater(const std::string& areaId) {
    if (areaId == BackgroundWaterOcean::AREA_ID) return std::make_unique<BackgroundWaterOcean>();
    return std::make_unique<BackgroundWater>();
}
std::unique_ptr<ISpotlight> PlayActorFactory::newSpotlight() { return std::make_unique<Spotlight>(); }
std::unique_ptr<IActor> PlayActorFactory::newFallingSnow() { return std::make_unique<FallingSnow>(); }
// The shadow is built on a reference to its target, not on a copy of its position.
std::unique_ptr<IActor> PlayActorFactory::newShadow(IActor& target) { return std::make_unique<Shadow>(target); }
std::unique_ptr<IActor> PlayActorFactory::newJumpSmoke() { return std::make_unique<JumpSmoke>(); }
// Smoke, stars, warp particles and balloon smoke differ only in the type given to the template.
std::unique_ptr<IActor> PlayActorFactory::newSmoke(double vx, double vy) { return moving<Smoke>(vx, vy); }
std::unique_ptr<IActor> PlayActorFactory::newStarParticle(double vx, double vy) { return moving<StarParticle>(vx, vy); }
std::unique_ptr<IActor> PlayActorFactory::newWarpParticle(double vx, double vy) { return moving<WarpParticle>(vx, vy); }
std::unique_ptr<IActor> PlayActorFactory::newReelCommonEffect(const std::string& label) {
    return std::make_unique<ReelCommonEffect>(label);
}
std::unique_ptr<IActor> PlayActorFactory::newFlashLight(double scale) { return std::make_unique<FlashLight>(scale); }
std::unique_ptr<IActor> PlayActorFactory::newRadialLight() { return std::make_unique<RadialLight>(); }
std::unique_ptr<IActor> PlayActorFactory::newCrossLight() { return std::make_unique<CrossLight>(); }
// The offsets are passed on with the parent itself, unlike the speeds given to the other
// particles.
std::unique_ptr<IActor> PlayActorFactory::newPollenParticle(IActor& parent, double offsetX, double offsetY) {
    return std::make_unique<PollenParticle>(parent, offsetX, offsetY);
}
std::unique_ptr<IActor> PlayActorFactory::newBalloonSmoke(double vx, double vy) { return moving<BalloonSmoke>(vx, vy); }

}  // namespace rabbit
