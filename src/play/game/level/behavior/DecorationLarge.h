// DecorationLarge: large scenery ("decoSizeMode" "LARGE"): tall, pushing the rabbit away,
// its view reaching far up and to both sides.
#pragma once

#include "game/level/behavior/DecorationBehaviorBase.h"

namespace rabbit {

class DecorationLarge : public DecorationBehaviorBase {
public:
    static constexpr const char* PICTURE = "DECO_LARGE";

    explicit DecorationLarge(StepData& owner);

    void onViewInit(IStepView& view) override;
    Rect calcViewRectFromArea(const Rect& area) const override;
};

}  // namespace rabbit
