/*
 * Turns a step counter into clip frames by integer division and ends the effect once the counter
 * has passed the last frame.
 */
#include "game/actor/effect/ClipEffect.h"

#include "game/actor/ActorManager.h"
#include "game/actor/IPicture.h"

namespace rabbit {

void ClipEffect::initialize() {
    registerEffect(ActorManager::LAYER_MAIN);
    image_ = addClip(clipName_);
    graphic().setAlpha(1);
}

void ClipEffect::main() {
    // With 2 steps a frame and 5 frames, counts 0 to 9 show frames 0 to 4, and the call at count
    // 10 vanishes.
    if (clipCount_ >= stepsPerFrame_ * image_->numFrames()) {
        vanish();
        return;
    }
    image_->gotoFrame(clipCount_ / stepsPerFrame_);
    ++clipCount_;
}

}  // namespace rabbit
