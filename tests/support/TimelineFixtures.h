// Timeline fixtures made with the timelinebundle tool.
//
// The "rabbit" bundle: 60 frames a second, main clip "root" of 12 frames with the sequences
// "idle" 1..4, "jump" 5..9, "blink" 10 (one frame) and "tail" 11..12 (whose last frame stops the
// clip). Its layers: the picture "body" (20 × 10, pivot at its centre) as part "body" on every
// frame, moving from x 0 at frame 5 to x 40 at frame 9 by a tween; the nested clip "hands" as
// part "hands" on frames 1..4 only; the 30 × 30 picture "hit" as part "hit_head" at (5, -20) on
// every frame. Frame 6 plays the sound "SE_POP" (0.1 s of a 440 Hz sine at 0.5, MP3).
// "hands" has 6 frames: sequences "down" 1..3 and "up" 4..6, showing picture "hand" (4 × 4).
#pragma once

#include "platform/codec/Bytes.h"
#include "tools/timelinebundle/TimelineSource.h"

namespace testsupport {

tools::TimelineSource rabbitTimelineSource();
platform::Bytes rabbitTimelineZip();

}  // namespace testsupport
