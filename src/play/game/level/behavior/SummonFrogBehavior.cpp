/*
 * Picks the frog's frame at each view update from the landed state and the blink counter, which
 * stands still for a ghost.
 */
#include "game/level/behavior/SummonFrogBehavior.h"

#include "game/actor/IPicture.h"
#include "game/level/StepData.h"

namespace rabbit {

void SummonFrogBehavior::onInit() {
    SummonBehavior::onInit();
    cycleCounter = 0;
}

void SummonFrogBehavior::showPicture(IPicture& picture, double) {
    picture.setVisible(!step->ghost);
    // Landed wins over the blink; otherwise counts 0-193 give frame 0, 194-195 frame 1, 196-197
    // frame 2 and 198-199 frame 1.
    if (isLanded()) {
        picture.gotoFrame(2);
    } else if (cycleCounter >= CYCLE_OPEN_EYE_HALF || (cycleCounter >= CYCLE_CLOSE_EYE_HALF && cycleCounter < CYCLE_CLOSE_EYE)) {
        picture.gotoFrame(1);
    } else if (cycleCounter >= CYCLE_CLOSE_EYE) {
        picture.gotoFrame(2);
    } else {
        picture.gotoFrame(0);
    }
    if (!step->ghost) cycleCounter = (cycleCounter + 1) % CYCLE;
}

void SummonFrogBehavior::showShadow(IPicture& shadowClip) { shadowClip.gotoFrame(0); }

}  // namespace rabbit
