/*
 * Runs the shared edge landing with the front edge's own sequence and walk timing.
 */
#include "scene/title/rabbit/EdgeFrontState.h"

#include "scene/title/rabbit/AnimationLabel.h"

namespace rabbit {

EdgeFrontState::EdgeFrontState() : EdgeState(AnimationLabel::CLAMP_END_EDGE, MOVE_START_FRAME, MOVE_FRAME_LENGTH) {}

}  // namespace rabbit
