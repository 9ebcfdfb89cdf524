/*
 * Runs the item window's rabbit through sequences linked by end scripts, and steers it directly
 * while it observes. advanceFrame() then hands control to lookAt(), which sets the head from the
 * touch's horizontal position and the nested hands clip from its vertical one. The hands clip is
 * picked up while frames advance, and its own sequence ends go to onHandsEnd(), apart from the
 * main clip's scripts.
 */
#include "animation/EatingRabbitAnimation.h"

#include <algorithm>
#include <cmath>

#include "core/AppInfo.h"
#include "input/TouchInput.h"
#include "platform/timeline/Timeline.h"
#include "platform/timeline/TimelineClip.h"

namespace rabbit {

EatingRabbitAnimation::EatingRabbitAnimation(std::shared_ptr<const platform::Timeline> timeline, TouchInput& input)
    : ReelAnimation(std::move(timeline)), input_(input), observationFirst_(getSequenceByName(OBSERVATION).first) {
    addFrameScript(NEUTRAL_1, [this] { frameScript_loop(); });
    addFrameScript(NEUTRAL_2, frameScript_goto(NEUTRAL_1));
    addFrameScript(NEUTRAL_3, frameScript_goto(NEUTRAL_1));
    addFrameScript(DETECT, [this] { startObservation(); });
    addFrameScript(OBSERVATION, [this] { frameScript_stop(); });
    addFrameScript(CATCH, [this] { frameScript_stop(); });
    addFrameScript(CHEW, frameScript_goto(CHEW_LOOP));
    addFrameScript(CHEW_LOOP, [this] { frameScript_loop(); });
    addFrameScript(DEPRIVE, frameScript_goto(NEUTRAL_1));
    addFrameScript(LOOK_SHOP_START, frameScript_goto(LOOK_SHOP_LOOP));
    addFrameScript(LOOK_SHOP_LOOP, [this] { frameScript_loop(); });
    addFrameScript(LOOK_SHOP_END, frameScript_goto(NEUTRAL_1));
}

void EatingRabbitAnimation::advanceFrame() {
    if (currentSequence() == OBSERVATION)
        lookAt();
    else
        ReelAnimation::advanceFrame();
    // Looked for on every frame until the timeline shows the part, and again if that clip is
    // destroyed. The listener is added only when no live clip is held, so one clip is not listened
    // to twice.
    if (!handsClip_.lock())
        if (auto* part = clip().part(HANDS); part && part->clip) {
            handsClip_ = part->clip;
            part->clip->addEventListener(platform::TimelineClip::SEQUENCE_END, lifetime(), [this](platform::Event&) { onHandsEnd(); });
        }
}

void EatingRabbitAnimation::changeSequence(const std::string& sequence) {
    if (sequence == NEUTRAL_1 && currentSequence() == DEPRIVE) {
        // The reserved script makes the base class's plain jump. Coming back through this method
        // would find the deprive sequence still current and reserve again instead of moving.
        reserveFrameScript(frameScript_goto(NEUTRAL_1));
        return;
    }
    // Any other request drops a waiting return to neutral, which would otherwise cut in at the end
    // of the new sequence.
    reserveFrameScript(nullptr);
    if (sequence == OBSERVATION) handsOnceUp_ = false;
    ReelAnimation::changeSequence(sequence);
}

bool EatingRabbitAnimation::isHandsUpInObservation() const { return handsOnceUp_ && currentSequence() == OBSERVATION; }

void EatingRabbitAnimation::startObservation() {
    // Stopped 100 frames past the first, which is where a touch at the centre of the view leads
    // the head.
    clip().gotoAndStop(observationFirst_ + OBSERVATION_RANGE / 2);
    handsOnceUp_ = false;
}

void EatingRabbitAnimation::lookAt() {
    const AppInfo::View view = AppInfo::view();
    const TouchInput::Point& touch = input_.touch();
    // Measured from the view's left edge: on a screen wider than the design frame the view starts
    // left of 0, and the middle of the screen must still look straight ahead.
    const double h = std::clamp((touch.x - view.x) / view.width, 0.0, 1.0);
    // With a first frame of 100, a touch in the middle gives 0.5 * 200 + 100 = 200; from frame 100
    // the head then moves to (900 + 200) / 10 = 110.
    const double target = std::round(h * OBSERVATION_RANGE + observationFirst_);
    // A tenth of the way each frame, halves rounded up.
    const int frame = std::clamp(static_cast<int>(std::floor((currentFrame() * 9 + target) / 10 + 0.5)), observationFirst_,
                                 observationFirst_ + OBSERVATION_RANGE);
    clip().gotoAndStop(frame);

    auto hands = handsClip_.lock();
    if (!hands) return;
    const double v = std::clamp(touch.y / AppInfo::STAGE_HEIGHT, 0.0, 1.0);
    const std::string now = hands->currentSequence();
    using H = HandsSequences;
    // Bringing the hands up is not interrupted here, so a fast finger takes several steps: at 0.8
    // of the height the down loop gives way to the bring-up, its end starts the up loop, and the
    // next call moves on to the max-up loop.
    const char* next = nullptr;
    if (v < HANDS_UP_BAND) {
        if (now == H::UP_LOOP || now == H::MAX_UP_LOOP) next = H::BRING_DOWN;
    } else if (v < HANDS_MAX_BAND) {
        if (now == H::DOWN_LOOP || now == H::BRING_DOWN) next = H::BRING_UP;
        if (now == H::MAX_UP_LOOP) next = H::UP_LOOP;
    } else {
        if (now == H::DOWN_LOOP || now == H::BRING_DOWN) next = H::BRING_UP;
        if (now == H::UP_LOOP) next = H::MAX_UP_LOOP;
    }
    // Set by the finger's height, not by a finished motion, and kept until an observation starts
    // again.
    if (v >= HANDS_UP_BAND) handsOnceUp_ = true;
    if (next) hands->gotoAndPlay(next);
}

void EatingRabbitAnimation::onHandsEnd() {
    auto hands = handsClip_.lock();
    if (!hands) return;
    using H = HandsSequences;
    const std::string ended = hands->currentSequence();
    if (ended == H::BRING_UP)
        hands->gotoAndPlay(H::UP_LOOP);
    else if (ended == H::BRING_DOWN)
        hands->gotoAndPlay(H::DOWN_LOOP);
    else if (ended == H::DOWN_LOOP || ended == H::UP_LOOP || ended == H::MAX_UP_LOOP)
        hands->gotoAndPlay(ended);
}

void EatingRabbitAnimation::dispose() {
    handsClip_.reset();
    ReelAnimation::dispose();
}

}  // namespace rabbit
