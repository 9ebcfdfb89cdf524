// ReelAnimation: a timeline animation that its owner steps one frame at a time, with scripts run
// at the ends of its named sequences and one script that can be reserved for the next sequence
// end. A jump to a sequence goes to its first frame and plays on through the whole timeline; the
// scripts decide what follows a sequence.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/Sprite.h"
#include "platform/runtime/EventDispatcher.h"

namespace platform {
class Timeline;
class TimelineClip;
struct TimelineSequence;
}

namespace rabbit {

class ReelAnimation : public platform::Sprite {
public:
    using Script = std::function<void()>;
    static constexpr double FRAME_RATE = 60;

    // Plays the timeline's main clip with its nested clips; the main clip moves only when
    // advanceFrame() is called.
    explicit ReelAnimation(std::shared_ptr<const platform::Timeline> timeline);
    ~ReelAnimation() override;

    // One frame forward while the clip plays; a stopped clip stays.
    virtual void advanceFrame();
    // To the first frame of the sequence, playing; a name the timeline lacks is an error naming it.
    virtual void changeSequence(const std::string& sequence);
    // The sequence's record; an error naming it when the timeline lacks it.
    const platform::TimelineSequence& getSequenceByName(const std::string& sequence) const;
    // Runs once at the next sequence end instead of that sequence's script; replaces an earlier
    // reservation, null clears it.
    void reserveFrameScript(Script script);
    bool hasReservation() const { return static_cast<bool>(reservation_); }

    // The sequence holding the current frame ("" when none does), the frame, the playing state.
    std::string currentSequence() const;
    int currentFrame() const;
    bool isPlaying() const;
    platform::TimelineClip& clip() const { return *clip_; }

    void dispose() override;

protected:
    void addFrameScript(const std::string& sequence, Script script);
    void frameScript_stop();
    void frameScript_loop();
    Script frameScript_goto(const std::string& sequence);

private:
    void onSequenceEnd();

    std::shared_ptr<platform::TimelineClip> clip_;
    std::map<std::string, Script> frameScripts_;
    Script reservation_;
};

}  // namespace rabbit
