/*
 * Steps a timeline clip on its owner's demand and decides at a sequence's end what plays next. The
 * clip's end event reaches onSequenceEnd(), which runs the reserved script if there is one and
 * otherwise the script stored for the current sequence; with neither, it leaves the clip alone.
 */
#include "animation/ReelAnimation.h"

#include "platform/runtime/Error.h"
#include "platform/timeline/Timeline.h"
#include "platform/timeline/TimelineClip.h"

namespace rabbit {

ReelAnimation::ReelAnimation(std::shared_ptr<const platform::Timeline> timeline)
    : clip_(platform::TimelineClip::create(std::move(timeline), {}, nullptr, false, FRAME_RATE)) {
    addChild(clip_);
    clip_->addEventListener(platform::TimelineClip::SEQUENCE_END, lifetime(), [this](platform::Event&) { onSequenceEnd(); });
    clip_->playAll();
}

ReelAnimation::~ReelAnimation() = default;

void ReelAnimation::advanceFrame() {
    if (clip_->isPlaying()) clip_->update();
}

const platform::TimelineSequence& ReelAnimation::getSequenceByName(const std::string& sequence) const {
    const platform::TimelineSequence* s = clip_->getSequenceByName(sequence);
    if (!s)
        throw platform::Error::named("TimelineError", "[ReelAnimation] '" + clip_->timeline().assetName() + "' has no sequence '" +
                                                          sequence + "'");
    return *s;
}

// The lookup comes first, so an unknown name throws with the clip left where it was.
void ReelAnimation::changeSequence(const std::string& sequence) { clip_->gotoAndPlay(getSequenceByName(sequence).first); }

void ReelAnimation::reserveFrameScript(Script script) { reservation_ = std::move(script); }

std::string ReelAnimation::currentSequence() const { return clip_->currentSequence(); }
int ReelAnimation::currentFrame() const { return clip_->currentFrame(); }
bool ReelAnimation::isPlaying() const { return clip_->isPlaying(); }

// A second script for the same sequence replaces the first.
void ReelAnimation::addFrameScript(const std::string& sequence, Script script) { frameScripts_[sequence] = std::move(script); }

void ReelAnimation::frameScript_stop() { clip_->stop(); }

void ReelAnimation::frameScript_loop() {
    // A frame outside the named sequences has no start to loop to, so the clip is not touched.
    if (const platform::TimelineSequence* s = clip_->getSequenceByName(currentSequence())) clip_->gotoAndPlay(s->first);
}

ReelAnimation::Script ReelAnimation::frameScript_goto(const std::string& sequence) {
    // The plain jump: a subclass's rules for requests do not apply to what the timeline itself plays.
    return [this, sequence] { ReelAnimation::changeSequence(sequence); };
}

void ReelAnimation::onSequenceEnd() {
    if (reservation_) {
        // Taken first: the script may reserve the next one.
        Script script = std::move(reservation_);
        // A moved-from std::function may still hold something, so it is emptied by hand. This must
        // come before the call, or a reservation made by the script would be lost.
        reservation_ = nullptr;
        script();
        return;
    }
    auto it = frameScripts_.find(currentSequence());
    if (it != frameScripts_.end() && it->second) it->second();
}

void ReelAnimation::dispose() {
    // The scripts made here capture this, so they are dropped before the sprite is disposed.
    reservation_ = nullptr;
    frameScripts_.clear();
    platform::Sprite::dispose();
}

}  // namespace rabbit
