// DecorationMedium: medium scenery ("decoSizeMode" "MEDIUM"): bulky enough to push the rabbit
// away.
#pragma once

#include "game/level/behavior/DecorationBehaviorBase.h"

namespace rabbit {

class DecorationMedium : public DecorationBehaviorBase {
public:
    static constexpr const char* PICTURE = "DECO_MEDIUM";

    explicit DecorationMedium(StepData& owner);

    void onViewInit(IStepView& view) override;
    Rect calcViewRectFromArea(const Rect& area) const override;
};

}  // namespace rabbit
