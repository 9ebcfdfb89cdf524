/*
 * Chooses the seal's picture frame by whether it is landed, and its shadow frame by whether the
 * step is still a ghost.
 */
#include "game/level/behavior/SummonSealBehavior.h"

#include "game/actor/IPicture.h"
#include "game/level/StepData.h"

namespace rabbit {

void SummonSealBehavior::showPicture(IPicture& picture, double) {
    picture.setVisible(!step->ghost);
    picture.gotoFrame(isLanded() ? 1 : 0);
}

void SummonSealBehavior::showShadow(IPicture& shadowClip) { shadowClip.gotoFrame(step->ghost ? 0 : 1); }

}  // namespace rabbit
