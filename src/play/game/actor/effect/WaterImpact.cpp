#include "game/actor/effect/WaterImpact.h"

#include "game/IRabbitGameBody.h"
#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "utils/MathEx.h"

namespace rabbit {

void WaterImpact::main() {
    pushOutOfStep();
    ClipEffect::main();
}

void WaterImpact::pushOutOfStep() {
    IRabbitGameBody* body = scene();
    Level* level = body ? body->level() : nullptr;
    if (!level) return;
    StepData* step = level->getUnderStep(*this);
    if (!step) return;
    const double overlap = step->intersectActor(*this);
    if (overlap == 0) return;
    // Away from the step's centre, on the ground plane, by the overlap: onto the rim.
    const double a = MathEx::angle(x_, y_ * COMP, step->x, step->y * COMP);
    x_ -= MathEx::vx(a, overlap);
    y_ -= MathEx::vy(a, overlap) / COMP;
}

}  // namespace rabbit
