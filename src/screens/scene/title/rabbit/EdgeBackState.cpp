/*
 * Runs the shared edge landing with the back edge's own sequence and walk timing.
 */
#include "scene/title/rabbit/EdgeBackState.h"

#include "scene/title/rabbit/AnimationLabel.h"

namespace rabbit {

EdgeBackState::EdgeBackState() : EdgeState(AnimationLabel::CLAMP_END_EDGE_2, MOVE_START_FRAME, MOVE_FRAME_LENGTH) {}

}  // namespace rabbit
