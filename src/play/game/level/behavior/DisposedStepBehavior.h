// DisposedStepBehavior: what a step answers once its play is torn down: no hook moves anything or
// reaches the game body, and the queries keep the last answers of the behaviour it replaced, so a
// view still in the actor manager draws and sorts where the step last was.
#pragma once

#include "game/level/behavior/IStepBehavior.h"

namespace rabbit {

class DisposedStepBehavior final : public IStepBehavior {
public:
    // Takes the answers of `live` (not yet disposed) that a view asks for.
    explicit DisposedStepBehavior(const IStepBehavior& live);

    std::string typeName() const override { return typeName_; }
    bool isRespawnable() const override { return false; }
    bool isCausingWave() const override { return false; }
    bool isLandable() const override { return false; }
    bool dizzily() const override { return false; }
    double top() const override { return top_; }
    double viewTop() const override { return viewTop_; }
    double waveRadius() const override { return 0; }
    double wobbleWaveRadius() const override { return 0; }
    Point getGraphicCriterion() const override { return criterion_; }

    void onInit() override {}
    nlohmann::json getParams() const override { return nlohmann::json::object(); }
    void setParams(const nlohmann::json&) override {}
    void assosiateWithOthers(LevelData&) override {}
    void setMetadata(const LevelMetadata&) override {}
    void setConfigs(const std::vector<LevelConfigData>&) override {}
    void onUpdate() override {}

    void duringPlayerAbove(IPlayer&) override {}
    void onPlayerLanding(IPlayer&) override {}
    void onLandedPlayerUpdate(IPlayer&) override {}
    void onPlayerJumping(IPlayer&) override {}
    void onPlayerSlippingOut(IPlayer&) override {}
    void onPlayerAway(IPlayer&) override {}
    void onPlayerCollision(IPlayer&) override {}
    void onPlayerStand(IPlayer&) override {}
    void onPlayerRespawning(IPlayer&) override {}
    void onFreezedDuringPlayerLanding(IPlayer&) override {}
    void onDefreezedDuringPlayerLanding(IPlayer&) override {}
    bool isTouchingGhost(const IActor&) const override { return false; }
    void duringPlayerTouchGhost(IPlayer&) override {}
    bool hasLandingEffect() const override { return false; }
    void addLandingEffect(IPlayer&) override {}

    void addOpeningEffect(IStepView&) override {}
    void addClosingEffect(IStepView&) override {}
    void animationOnSpawn(IStepView&) override {}
    void onViewInit(IStepView&) override {}
    void onViewUpdate(IStepView&) override {}
    void onStepChangeState(const std::string&, IStepView&, IStepReflex&, bool = false) override {}
    void onReflexInit(IStepReflex&, IStepView&) override {}
    void onReflexUpdate(IStepReflex&, IStepView&) override {}
    Rect calcViewRectFromArea(const Rect& rectangle) const override { return rectangle; }

    // A torn-down play is not saved.
    nlohmann::json getDataOnSave() const override { return nlohmann::json::object(); }
    void setDataOnLoad(const nlohmann::json&) override {}

    void dispose() override {}

private:
    std::string typeName_;
    double top_;
    double viewTop_;
    Point criterion_;
};

}  // namespace rabbit
