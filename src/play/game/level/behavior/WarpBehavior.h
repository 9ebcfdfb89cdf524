// WarpBehavior: a warp: it throws a landing rabbit up and the game body drops it onto the
// partner step of the same link id; without a partner it is a plain step that gives no
// respawn point.
#pragma once

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class WarpBehavior : public StepBehaviorBase {
public:
    static constexpr const char* PICTURE = "OBJ_WARP";
    // The spring of a throw: the picture shrinks by this much, then springs back.
    static constexpr double SPRING_DIP = -0.14;
    static constexpr double SPRING_SECONDS = 1.6;
    // Water drops of a throw and their ground and upward speeds.
    static constexpr int SPLASH_COUNT = 10;
    static constexpr double SPLASH_MIN_SPEED = 2;
    static constexpr double SPLASH_MAX_SPEED = 6;
    static constexpr double SPLASH_MIN_RISE = 3;
    static constexpr double SPLASH_MAX_RISE = 5;

    explicit WarpBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "warp"; }
    bool isRespawnable() const override { return false; }
    void onInit() override;
    void assosiateWithOthers(LevelData& levelData) override;
    void onPlayerLanding(IPlayer& rabbit) override;
    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;
    void dispose() override;

    StepData* partner() const { return pairStep; }
    double spring() const { return springScale; }

private:
    void throwRabbit(IPlayer& rabbit);

    StepData* pairStep = nullptr;
    double springScale = 0;
    std::shared_ptr<IPicture> clip_;
};

}  // namespace rabbit
