// RotatorBehavior: a turntable: it carries a standing rabbit around its centre and turns the
// rabbit's facing with it; a fast one makes an idle rabbit dizzy.
#pragma once

#include <cstdint>

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class RotatorBehavior : public StepBehaviorBase {
public:
    static constexpr const char* PICTURE = "OBJ_ROTATOR";
    static constexpr const char* SE_GIMMICK_ROTATE = "SE_GIMMICK_ROTATE";
    // Fixed steps between two turning sounds.
    static constexpr std::int32_t SOUND_INTERVAL = 60;
    // Above this speed (256ths of a turn per fixed step) an idle rabbit grows dizzy.
    static constexpr double DIZZY_SPEED = 0.96;

    explicit RotatorBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "rotator"; }
    bool dizzily() const override;
    void onInit() override;
    void setParams(const nlohmann::json& record) override;
    nlohmann::json getParams() const override;
    void onPlayerStand(IPlayer& rabbit) override;
    void onLandedPlayerUpdate(IPlayer& rabbit) override;
    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;
    void dispose() override;

    double speed() const { return rotatorSpeed; }
    std::int32_t standingSteps() const { return landingCount; }

protected:
    std::optional<std::string> defaultLandingSound() const override;
    virtual void playRotatingSound();

private:
    double rotatorSpeed = 0;
    std::int32_t landingCount = 0;
    std::shared_ptr<IPicture> clip_;
};

}  // namespace rabbit
