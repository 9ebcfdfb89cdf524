// DecorationBehaviorBase: scenery placed in a level like a step. Never solid and never landed
// on, it is drawn in the play's depth order with a shadow on the water; the larger sizes push
// the rabbit away through the ghost volume. The three sizes (DecorationSmall, DecorationMedium,
// DecorationLarge) set their own base sizes and pictures; everything else is shared here.
#pragma once

#include <cstdint>
#include <string>

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class DecorationBehaviorBase : public StepBehaviorBase {
public:
    static constexpr const char* TYPE = "decoration";
    static constexpr const char* DEFAULT_SHADOW = "OBJ_SHADOW_DECO";

    // The base values of one size, before any configuration.
    struct Sizes {
        double radius;
        double height;
        bool ghostPush;
        double ghostRadius;
        double ghostHeight;
        std::int32_t reflexIndex;
        double reflexScaleXRate;
        double reflexScaleYRate;
    };

    std::string typeName() const override { return TYPE; }
    bool isLandable() const override { return false; }
    Point getGraphicCriterion() const override;

    void onInit() override;
    void setParams(const nlohmann::json& record) override;
    void setConfigs(const std::vector<LevelConfigData>& configs) override;
    void onReflexInit(IStepReflex& reflection, IStepView& view) override;

    // A decoration has no state: nothing is saved and nothing restored.
    nlohmann::json getDataOnSave() const override { return nlohmann::json::object(); }
    void setDataOnLoad(const nlohmann::json&) override {}

    std::int32_t decoIndex() const { return decoIndex_; }
    const std::string& decoSizeType() const { return decoSizeType_; }
    double objectScale() const { return objectScale_; }

protected:
    DecorationBehaviorBase(StepData& owner, const Sizes& sizes);

    std::string defaultReflexTextureName() const override { return DEFAULT_SHADOW; }
    // The decoration's picture at its frame and scale, mirrored for a reversed step, raised
    // by the step's height when asked.
    void showPicture(IStepView& view, const char* picture, bool raisedByHeight);
    // The area rectangle enlarged upward, downward and to both sides.
    static Rect enlarged(const Rect& area, double up, double down, double sideways);

private:
    bool matches(const LevelConfigData& config) const;

    std::int32_t decoIndex_ = 0;
    std::string decoSizeType_;
    double objectScale_ = 0;
};

}  // namespace rabbit
