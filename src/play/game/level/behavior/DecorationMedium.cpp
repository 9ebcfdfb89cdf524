#include "game/level/behavior/DecorationMedium.h"

#include "game/YCompression.h"
#include "game/level/StepData.h"

namespace rabbit {

namespace {

// Base radius and height, the push volume, the shadow's frame and scale rates.
constexpr DecorationBehaviorBase::Sizes SIZES{100, 100, true, 100, 100, 0, 2, 0.5};
// The view rectangle reaches this far beyond the picture below and to the sides, and
// TOP_MARGIN above it for the crown.
constexpr double VIEW_MARGIN = 100;
constexpr double TOP_MARGIN = 500;

}  // namespace

DecorationMedium::DecorationMedium(StepData& owner) : DecorationBehaviorBase(owner, SIZES) {}

void DecorationMedium::onViewInit(IStepView& view) { showPicture(view, PICTURE, false); }

Rect DecorationMedium::calcViewRectFromArea(const Rect& area) const {
    const double r = step->radius;
    const double h = step->height;
    return enlarged(area, r / YCompression::FACTOR + h + TOP_MARGIN, r / YCompression::FACTOR + h + VIEW_MARGIN, r + VIEW_MARGIN);
}

}  // namespace rabbit
