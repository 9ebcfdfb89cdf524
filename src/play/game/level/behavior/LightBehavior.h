// LightBehavior: a light step: it lights up when the rabbit stands on it and from then on
// carries a light through the darkness of dark levels.
#pragma once

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class LightBehavior : public StepBehaviorBase {
public:
    static constexpr const char* STATE_OFF = "off";
    static constexpr const char* STATE_ON = "on";
    static constexpr const char* PICTURE = "OBJ_LIGHT";
    // Fade-in of the darkness light, seconds.
    static constexpr double LIGHT_UP_DURATION = 0.5;

    explicit LightBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "light"; }
    void onInit() override;
    void onPlayerStand(IPlayer& rabbit) override;
    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;
    void onStepChangeState(const std::string& state, IStepView& view, IStepReflex& reflection,
                           bool isImmediateChange = false) override;
    // The light reaches beyond the step: the area doubled about its centre.
    Rect calcViewRectFromArea(const Rect& rectangle) const override;
    void dispose() override;

protected:
    std::vector<std::string> knownStates() const override { return {STATE_OFF, STATE_ON}; }

private:
    void addLight(IStepView& view);

    std::shared_ptr<IPicture> surface_;
};

}  // namespace rabbit
