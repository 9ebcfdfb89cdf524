// IPlayActorFactory: makes the view and effect actors that the level model puts into a play.
// The caller sets their place and adds them (IActorManager::addObject or IActor::addObject).
#pragma once

#include <memory>
#include <string>

namespace rabbit {

class GoalData;
class IActor;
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
};

}  // namespace rabbit
