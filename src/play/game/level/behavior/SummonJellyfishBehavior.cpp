/*
 * Draws the jellyfish small and faint while its step is a ghost, and in full once it is not.
 */
#include "game/level/behavior/SummonJellyfishBehavior.h"

#include "game/actor/IPicture.h"
#include "game/level/StepData.h"

namespace rabbit {

void SummonJellyfishBehavior::showPicture(IPicture& picture, double scale) {
    picture.setVisible(true);
    const bool hidden = step->ghost;
    // Replaces the scale the base class has just set: 1.1 becomes 0.66 while hidden.
    const double s = hidden ? scale * HIDDEN_RATIO : scale;
    picture.setScaleX(s);
    picture.setScaleY(s);
    picture.setAlpha(hidden ? HIDDEN_RATIO : 1);
    picture.gotoFrame(hidden ? 1 : 0);
}

void SummonJellyfishBehavior::showShadow(IPicture& shadowClip) { shadowClip.setVisible(!step->ghost); }

}  // namespace rabbit
