// NormalBehavior: the plain step: solid, respawnable, drawn with its sub-type's step clip.
#pragma once

#include <memory>

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class NormalBehavior : public StepBehaviorBase {
public:
    static constexpr const char* PICTURE = "OBJ_STEP";

    explicit NormalBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "normal"; }
    bool isRespawnable() const override { return true; }
    void onInit() override;
    void onViewInit(IStepView& view) override;

    // A surface picture as the steps draw it: on the view's graphic, scaled on both axes and
    // raised by the step's height. Returns the picture for later frame or scale changes.
    static std::shared_ptr<IPicture> addSurface(IStepView& view, std::shared_ptr<IPicture> picture, double scale,
                                                double height);
};

}  // namespace rabbit
