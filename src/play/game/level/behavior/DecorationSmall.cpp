#include "game/level/behavior/DecorationSmall.h"

#include "game/YCompression.h"
#include "game/level/StepData.h"

namespace rabbit {

namespace {

// Base radius and height, the push volume, the shadow's frame and scale rates.
constexpr DecorationBehaviorBase::Sizes SIZES{50, 10, false, 10, 10, 1, 2, 2};
// How far the view rectangle reaches beyond the picture on every side.
constexpr double VIEW_MARGIN = 100;

}  // namespace

DecorationSmall::DecorationSmall(StepData& owner) : DecorationBehaviorBase(owner, SIZES) {}

void DecorationSmall::onViewInit(IStepView& view) { showPicture(view, PICTURE, true); }

Rect DecorationSmall::calcViewRectFromArea(const Rect& area) const {
    const double r = step->radius;
    const double h = step->height;
    return enlarged(area, h + VIEW_MARGIN, r / YCompression::FACTOR + h + VIEW_MARGIN, r + VIEW_MARGIN);
}

}  // namespace rabbit
