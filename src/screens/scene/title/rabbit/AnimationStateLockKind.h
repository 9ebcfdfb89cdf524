// AnimationStateLockKind: how far a title rabbit state gives way to the scene and to swipes.
#pragma once

namespace rabbit {

enum class AnimationStateLockKind {
    NEUTRAL,  // the scene's state may move the rabbit; swipes count on the main step
    SOFT,     // the scene's state does not move it; swipes still count
    HARD,     // neither
};

}  // namespace rabbit
