// ReelEffectAnimation: one labelled sequence of a timeline of the game group, stepped by its
// owner one frame at a time; when stepping reaches the sequence's end the clip stops, hides and
// says "AnimationDone".
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/EventDispatcher.h"

namespace platform {
class TimelineClip;
}

namespace rabbit {

class ReelEffectAnimation : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_ANIMATION_DONE = "AnimationDone";
    static constexpr double FRAME_RATE = 60;

    ~ReelEffectAnimation() override;

    // The clip (null when the group has no such timeline).
    const std::shared_ptr<platform::TimelineClip>& clip() const { return clip_; }
    // Goes to the sequence's first frame and plays from there. A label the timeline lacks (or a
    // missing timeline) is traced and ends the animation on the next update.
    void playEffect(const std::string& label);
    // Exactly one frame.
    void update();
    bool done() const { return done_; }

protected:
    explicit ReelEffectAnimation(const char* timeline);

private:
    void onSequenceEnd();

    std::shared_ptr<platform::TimelineClip> clip_;
    bool failed_ = false;
    bool done_ = false;
    // Its listeners on the clip: last, so that it ends first.
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
