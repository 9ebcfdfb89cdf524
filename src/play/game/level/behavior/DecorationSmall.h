// DecorationSmall: small scenery ("decoSizeMode" "SMALL", and any unknown size): no push, its
// picture raised by its height.
#pragma once

#include "game/level/behavior/DecorationBehaviorBase.h"

namespace rabbit {

class DecorationSmall : public DecorationBehaviorBase {
public:
    static constexpr const char* PICTURE = "DECO_SMALL";

    explicit DecorationSmall(StepData& owner);

    void onViewInit(IStepView& view) override;
    Rect calcViewRectFromArea(const Rect& area) const override;
};

}  // namespace rabbit
