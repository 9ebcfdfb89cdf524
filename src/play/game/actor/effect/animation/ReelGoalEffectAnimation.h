// ReelGoalEffectAnimation: the goal ground animation of a clear: the stage effect timeline held on
// its "goalGroundEffect" frame while its parts run on the timeline player's own clock; scattered
// pieces stand on random frames and the flowers start growing out of step with each other.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/CancelToken.h"

namespace platform {
class TimelineClip;
}

namespace rabbit {

class ReelGoalEffectAnimation {
public:
    static constexpr const char* SEQUENCE = "goalGroundEffect";
    // Sequences inside the parts by which a part asks for a random start.
    static constexpr const char* EVENT_FLOWER_START = "FLOWER_START";
    static constexpr const char* EVENT_RANDOM_FRAMES = "RANDOM_FRAMES";
    // A flower starts on one of these frames.
    static constexpr int FLOWER_FIRST_FRAME = 2;
    static constexpr int FLOWER_LAST_FRAME = 8;

    ReelGoalEffectAnimation();
    ~ReelGoalEffectAnimation();
    ReelGoalEffectAnimation(const ReelGoalEffectAnimation&) = delete;
    ReelGoalEffectAnimation& operator=(const ReelGoalEffectAnimation&) = delete;

    // Null when the group has no stage effect timeline.
    const std::shared_ptr<platform::TimelineClip>& clip() const { return clip_; }

private:
    void checkFirstAllChildren(platform::TimelineClip& clip);
    void checkAddedChild(platform::TimelineClip& clip);
    void flowerStart(platform::TimelineClip& clip);
    void randomFrames(platform::TimelineClip& clip);

    std::shared_ptr<platform::TimelineClip> clip_;
    // Its listener on the clip: last, so that it ends first.
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
