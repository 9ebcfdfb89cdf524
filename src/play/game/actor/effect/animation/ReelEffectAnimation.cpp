/*
 * Starts a sequence on a timeline clip and turns both its end and a failed start into a single
 * done event. Failures wait in failed_ until the next update, so the owner hears of them the same
 * way as of a normal end.
 */
#include "game/actor/effect/animation/ReelEffectAnimation.h"

#include "game/level/LevelMedia.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/timeline/TimelineClip.h"
#include "platform/timeline/TimelinePlayer.h"

namespace rabbit {

ReelEffectAnimation::ReelEffectAnimation(const char* timeline) {
    if (auto source = LevelMedia::get().getReelTimeline(timeline))
        clip_ = platform::TimelineClip::create(source, "", &platform::TimelinePlayer::instance(), false, FRAME_RATE);
    else
        platform::Log::warning(std::string("[ReelEffectAnimation] no timeline ") + timeline);
}

ReelEffectAnimation::~ReelEffectAnimation() = default;

void ReelEffectAnimation::playEffect(const std::string& label) {
    if (!clip_) {
        failed_ = true;
        return;
    }
    try {
        clip_->gotoAndPlay(label);
    } catch (const platform::Error& e) {
        platform::Log::warning("[ReelEffectAnimation] " + e.message());
        failed_ = true;
        return;
    }
    // The first frame is not tested: only stepping reaches an end.
    clip_->addEventListener(platform::TimelineClip::SEQUENCE_END, lifetime_.token(), [this](platform::Event&) { onSequenceEnd(); });
}

void ReelEffectAnimation::update() {
    // Also keeps a missing clip from being stepped: playEffect must run first, which sets failed_,
    // and the next update ends here.
    if (done_) return;
    if (failed_) {
        done_ = true;
        dispatchEventWith(EVENT_ANIMATION_DONE);
        return;
    }
    clip_->update();
}

void ReelEffectAnimation::onSequenceEnd() {
    if (done_) return;
    // Set before the event goes out, so a listener calling back finds the animation already over.
    done_ = true;
    clip_->stop();
    clip_->setVisible(false);
    dispatchEventWith(EVENT_ANIMATION_DONE);
}

}  // namespace rabbit
