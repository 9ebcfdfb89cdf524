// IPlayActorFactory: makes the view and effect actors that the level model puts into a play.
// The caller sets their place and adds them (IActorManager::addObject or IActor::addObject).
#pragma once

#include <memory>
#include <string>

namespace rabbit {

class GoalData;
class IActor;
class IBackgroundWater;
class ISpotlight;
class ICylinderActor;
class IGoalView;
class IStepView;
class StepData;

class IPlayActorFactory {
public:
    virtual ~IPlayActorFactory() = default;

    // A step's view; it binds itself to the step as it is made.
    virtual std::unique_ptr<IStepView> newStepView(StepData& step) = 0;
    // The goal line's view; it binds itself to the goal as it is made.
    virtual std::unique_ptr<IGoalView> newGoalView(GoalData& goal) = 0;
    // The halo lights along the goal line at that y, moved with every scroll.
    virtual std::unique_ptr<IActor> newGoalLineLight(double goalY) = 0;
    // The shark of a "shark" step; it idles while the level is locked.
    virtual std::unique_ptr<IActor> newShark() = 0;
    // The goal ground animation of a clear.
    virtual std::unique_ptr<IActor> newReelGoalEffect() = 0;
    // A one-shot gimmick effect playing the labelled sequence at 1.5 x the scale.
    virtual std::unique_ptr<IActor> newReelGimickEffect(const std::string& label, double scale = 1) = 0;
    // A water splash.
    virtual std::unique_ptr<IActor> newWaterImpact() = 0;
    // A shock-wave ring of that scale.
    virtual std::unique_ptr<IActor> newShockWave(double scale = 1) = 0;
    // Adds count water drops at random points of the actor's ground rectangle at water level,
    // each moving outward at a ground speed and rising at a speed between the given bounds.
    virtual void splashParticles(ICylinderActor& actor, int count, double minSpeed, double maxSpeed, double minRise,
                                 double maxRise) = 0;
    // Adds count smoke puffs in a ring of that radius around the actor.
    virtual void circleSmoke(IActor& actor, double radius, int count) = 0;

    // The water surface of the area ("AREA5" the ocean).
    virtual std::unique_ptr<IBackgroundWater> newWater(const std::string& areaId) = 0;
    // The darkness overlay of a dark level.
    virtual std::unique_ptr<ISpotlight> newSpotlight() = 0;
    // The snow of a snowy level.
    virtual std::unique_ptr<IActor> newFallingSnow() = 0;
    // The ground shadow that follows the target; the target sets its height.
    virtual std::unique_ptr<IActor> newShadow(IActor& target) = 0;
    // The take-off smoke.
    virtual std::unique_ptr<IActor> newJumpSmoke() = 0;
    // A smoke puff, a star and a warp sparkle moving with that speed.
    virtual std::unique_ptr<IActor> newSmoke(double vx, double vy) = 0;
    virtual std::unique_ptr<IActor> newStarParticle(double vx, double vy) = 0;
    virtual std::unique_ptr<IActor> newWarpParticle(double vx, double vy) = 0;
    // A one-shot timeline effect of the common effects ("sleep1" ...).
    virtual std::unique_ptr<IActor> newReelCommonEffect(const std::string& label) = 0;
    // The lights of an item taken: a flash of that scale, a burst of rays, a cross sparkle, and
    // a speck of pollen that follows the actor at that offset.
    virtual std::unique_ptr<IActor> newFlashLight(double scale) = 0;
    virtual std::unique_ptr<IActor> newRadialLight() = 0;
    virtual std::unique_ptr<IActor> newCrossLight() = 0;
    virtual std::unique_ptr<IActor> newPollenParticle(IActor& parent, double offsetX, double offsetY) = 0;
    // The puff a floating balloon blows towards a tap, moving with that speed.
    virtual std::unique_ptr<IActor> newBalloonSmoke(double vx, double vy) = 0;
};

}  // namespace rabbit
