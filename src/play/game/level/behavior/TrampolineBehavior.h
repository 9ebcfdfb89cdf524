// TrampolineBehavior: a trampoline bounces a rabbit that comes down on it straight back up; the
// rabbit never stands on it.
#pragma once

#include <memory>

#include "game/level/behavior/SpringStepBehavior.h"

namespace rabbit {

class TrampolineBehavior : public SpringStepBehavior {
public:
    static constexpr const char* PICTURE = "OBJ_TRAMPOLINE";
    static constexpr const char* SE_BOUNCE = "SE_FOOTSTEPS_BOUNCE";
    static constexpr const char* SE_JUMP = "SE_PLAYER_JUMP";
    // The upward speed of every bounce.
    static constexpr double BOUNCE_VZ = -19.2;

    explicit TrampolineBehavior(StepData& owner) : SpringStepBehavior(owner) {}

    std::string typeName() const override { return "trampoline"; }
    void onPlayerLanding(IPlayer& rabbit) override;
    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;

protected:
    // The bounce has sounds of its own.
    std::optional<std::string> defaultLandingSound() const override { return std::nullopt; }

private:
    std::shared_ptr<IPicture> surface_;
};

}  // namespace rabbit
