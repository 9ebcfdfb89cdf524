#include "game/level/behavior/DecorationLarge.h"

#include "game/level/StepData.h"

namespace rabbit {

namespace {

// Base radius and height, the push volume, the shadow's frame and scale rates.
constexpr DecorationBehaviorBase::Sizes SIZES{200, 1800, true, 200, 800, 0, 4, 1};
// The view rectangle: TOP_MARGIN above the top, BOTTOM_MARGIN below the foot plus the
// shadow's reach per unit of size, SIDE_MARGIN to each side.
constexpr double TOP_MARGIN = 1200;
constexpr double BOTTOM_MARGIN = 100;
constexpr double SHADOW_REACH = 20;
constexpr double SIDE_MARGIN = 600;

}  // namespace

DecorationLarge::DecorationLarge(StepData& owner) : DecorationBehaviorBase(owner, SIZES) {}

void DecorationLarge::onViewInit(IStepView& view) { showPicture(view, PICTURE, false); }

Rect DecorationLarge::calcViewRectFromArea(const Rect& area) const {
    const double r = step->radius;
    const double h = step->height;
    return enlarged(area, h + TOP_MARGIN, SHADOW_REACH * r / conf_BaseRadius + h + BOTTOM_MARGIN, SIDE_MARGIN);
}

}  // namespace rabbit
