// PlayActorFactory: the play's drawn actors: step, item and goal views, the effects and the
// timeline effects, the goal-line lights, the sharks, the darkness and the snow, with their
// pictures from the level media, and the water surface (the ocean's in "AREA5").
#pragma once

#include "game/actor/IPlayActorFactory.h"

namespace rabbit {

class PlayActorFactory : public IPlayActorFactory {
public:
    std::unique_ptr<IStepView> newStepView(StepData& step) override;
    std::unique_ptr<IGoalView> newGoalView(GoalData& goal) override;
    std::unique_ptr<IActor> newGoalLineLight(double goalY) override;
    std::unique_ptr<IActor> newShark() override;
    std::unique_ptr<IActor> newReelGoalEffect() override;
    std::unique_ptr<IActor> newReelGimickEffect(const std::string& label, double scale = 1) override;
    std::unique_ptr<IActor> newWaterImpact() override;
    std::unique_ptr<IActor> newShockWave(double scale = 1) override;
    void splashParticles(ICylinderActor& actor, int count, double minSpeed, double maxSpeed, double minRise,
                         double maxRise) override;
    void circleSmoke(IActor& actor, double radius, int count) override;
    std::unique_ptr<IBackgroundWater> newWater(const std::string& areaId) override;
    std::unique_ptr<ISpotlight> newSpotlight() override;
    std::unique_ptr<IActor> newFallingSnow() override;
    std::unique_ptr<IActor> newShadow(IActor& target) override;
    std::unique_ptr<IActor> newJumpSmoke() override;
    std::unique_ptr<IActor> newSmoke(double vx, double vy) override;
    std::unique_ptr<IActor> newStarParticle(double vx, double vy) override;
    std::unique_ptr<IActor> newWarpParticle(double vx, double vy) override;
    std::unique_ptr<IActor> newReelCommonEffect(const std::string& label) override;
    std::unique_ptr<IActor> newFlashLight(double scale) override;
    std::unique_ptr<IActor> newRadialLight() override;
    std::unique_ptr<IActor> newCrossLight() override;
    std::unique_ptr<IActor> newPollenParticle(IActor& parent, double offsetX, double offsetY) override;
    std::unique_ptr<IActor> newBalloonSmoke(double vx, double vy) override;
};

}  // namespace rabbit
