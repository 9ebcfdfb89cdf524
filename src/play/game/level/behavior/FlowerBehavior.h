// FlowerBehavior: a flower hidden in the water until every switch of its link id is on; then
// the game body's cut scene makes it come up, and it is an ordinary solid step from then on.
#pragma once

#include <vector>

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class FlowerBehavior : public StepBehaviorBase {
public:
    static constexpr const char* SAVE_PARAM_IS_OPEN = "SAVE_isOpen";
    static constexpr const char* PICTURE = "OBJ_FLOWER";
    // Smoke puffs of the opening ring when no opening effect is configured.
    static constexpr int OPENING_SMOKE_PUFFS = 30;

    explicit FlowerBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "flower"; }
    double viewTop() const override;
    void onInit() override;
    void assosiateWithOthers(LevelData& levelData) override;
    void onUpdate() override;
    nlohmann::json getDataOnSave() const override;
    void setDataOnLoad(const nlohmann::json& status) override;
    void addOpeningEffect(IStepView& view) override;
    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;
    void onReflexUpdate(IStepReflex& reflection, IStepView& view) override;
    void dispose() override;

    const std::vector<StepData*>& linkedSwitches() const { return switchSteps; }
    bool isOpenForSave() const { return openFlagForSave; }

protected:
    std::optional<std::string> defaultLandingSound() const override { return std::string("SE_FOOTSTEPS_FLOWER"); }
    // The game body of the play: the step's, else the one of the actor that asks.
    IRabbitGameBody* bodyFor(const IActor& actor) const;

    std::vector<StepData*> switchSteps;
    bool openFlagForSave = false;
    std::shared_ptr<IPicture> surface;
};

}  // namespace rabbit
