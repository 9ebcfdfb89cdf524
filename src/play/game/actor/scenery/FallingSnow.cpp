/*
 * Builds two particle fields from fixed settings and adds them as child objects, which do the
 * moving and drawing from then on.
 */
#include "game/actor/scenery/FallingSnow.h"

#include <memory>

#include "game/actor/IPicture.h"
#include "game/actor/scenery/FloatingParticle.h"
#include "game/level/LevelMedia.h"

namespace rabbit {

namespace {

// The scale set here holds for a whole field: the field poses this one picture for each particle
// and changes only its position, turn and alpha.
std::shared_ptr<IPicture> scaled(const char* name, double scale) {
    auto image = LevelMedia::get().getImage(name, 0);
    image->setScaleX(scale);
    image->setScaleY(scale);
    return image;
}

}  // namespace

void FallingSnow::initialize() {
    addObject(std::make_unique<FloatingParticle>(scaled(NORMAL_IMAGE, NORMAL_SCALE), NORMAL_COUNT, NORMAL_VX, NORMAL_VY,
                                                 NORMAL_VA, NORMAL_SWING_DIR, NORMAL_SWING_AMP, NORMAL_SWING_CYCLE));
    addObject(std::make_unique<FloatingParticle>(scaled(CRYSTAL_IMAGE, CRYSTAL_SCALE), CRYSTAL_COUNT, CRYSTAL_VX,
                                                 CRYSTAL_VY, CRYSTAL_VA, CRYSTAL_SWING_DIR, CRYSTAL_SWING_AMP,
                                                 CRYSTAL_SWING_CYCLE));
}

}  // namespace rabbit
