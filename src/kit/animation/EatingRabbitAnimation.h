// EatingRabbitAnimation: the rabbit of the item window. It idles, turns its head after the
// dragged item and raises its hands as the finger comes down the screen, catches and chews the
// item, loses it, or looks at the item-shop button. The window requests the sequences; the ends
// of the sequences chain on by themselves.
#pragma once

#include <memory>
#include <string>

#include "animation/ReelAnimation.h"
#include "platform/runtime/EventDispatcher.h"

namespace platform {
class TimelineClip;
}

namespace rabbit {

class TouchInput;

class EatingRabbitAnimation : public ReelAnimation {
public:
    static constexpr const char* NEUTRAL_1 = "eatNeutral1";
    static constexpr const char* NEUTRAL_2 = "eatNeutral2";
    static constexpr const char* NEUTRAL_3 = "eatNeutral3";
    static constexpr const char* DETECT = "eatDetect";
    static constexpr const char* OBSERVATION = "eatObservation";
    static constexpr const char* CATCH = "eatCatch";
    static constexpr const char* CHEW = "eatChew";
    static constexpr const char* CHEW_LOOP = "eatChewLoop";
    static constexpr const char* DEPRIVE = "eatDeprive";
    static constexpr const char* LOOK_SHOP_START = "lookItemStart";
    static constexpr const char* LOOK_SHOP_LOOP = "lookItemLoop";
    static constexpr const char* LOOK_SHOP_END = "lookItemEnd";

    // The nested clip of the hands and its sequences.
    static constexpr const char* HANDS = "hands";
    struct HandsSequences {
        static constexpr const char* DOWN_LOOP = "handsDownLoop";
        static constexpr const char* BRING_UP = "handsBringUp";
        static constexpr const char* UP_LOOP = "handsUpLoop";
        static constexpr const char* MAX_UP_LOOP = "handsMaxUpLoop";
        static constexpr const char* BRING_DOWN = "handsBringDown";
    };

    // The observation spans this many frames after its first: its first frame looks at the left
    // edge of the view, the last at the right; the head moves a tenth of the way each frame.
    static constexpr int OBSERVATION_RANGE = 200;
    static constexpr double HANDS_UP_BAND = 0.5;
    static constexpr double HANDS_MAX_BAND = 0.7;

    // `input` is the owner's touch input (window coordinates); it must outlive the animation.
    EatingRabbitAnimation(std::shared_ptr<const platform::Timeline> timeline, TouchInput& input);

    // While observing, the head follows the touch instead of the clip moving on.
    void advanceFrame() override;
    // "eatNeutral1" during "eatDeprive" waits for the deprive sequence to end.
    void changeSequence(const std::string& sequence) override;

    // The hands went up during the observation under way.
    bool isHandsUpInObservation() const;
    // The hands clip once taken (null before, or when the timeline shows none).
    std::shared_ptr<platform::TimelineClip> handsClip() const { return handsClip_.lock(); }

    void dispose() override;

private:
    void startObservation();
    void lookAt();
    void onHandsEnd();

    TouchInput& input_;
    int observationFirst_;
    // Its end listener goes with the animation's token.
    std::weak_ptr<platform::TimelineClip> handsClip_;
    bool handsOnceUp_ = false;
};

}  // namespace rabbit
