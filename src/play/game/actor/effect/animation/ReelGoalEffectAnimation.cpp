/*
 * Builds the goal clip once, in the constructor: the outer clip is stopped on its frame, its parts
 * are started, and the whole tree is searched for clips that want a random start. Clips added
 * later reach the same check through the ADDED listener, so both ways end in checkAddedChild.
 */
#include "game/actor/effect/animation/ReelGoalEffectAnimation.h"

#include "assets/GameAssets.h"
#include "game/level/LevelMedia.h"
#include "platform/display/DisplayEvents.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/timeline/TimelineClip.h"
#include "platform/timeline/TimelinePlayer.h"
#include "utils/MathEx.h"

namespace rabbit {

ReelGoalEffectAnimation::ReelGoalEffectAnimation() {
    auto source = LevelMedia::get().getReelTimeline(GameAssets::STAGE_EFFECT_ANIMATION);
    if (!source) {
        platform::Log::warning("[ReelGoalEffectAnimation] no stage effect timeline");
        return;
    }
    clip_ = platform::TimelineClip::create(source, "", &platform::TimelinePlayer::instance(), false, 60);
    // Parts that a playing part puts into the tree later are checked as they come.
    clip_->addEventListener(platform::DisplayEvents::ADDED, lifetime_.token(), [this](platform::Event& e) {
        if (auto* added = dynamic_cast<platform::TimelineClip*>(e.target())) checkAddedChild(*added);
    });
    try {
        // The listener is already in place here, so parts that this jump puts into the tree are
        // checked too.
        clip_->gotoAndStop(SEQUENCE);
    } catch (const platform::Error& e) {
        platform::Log::warning("[ReelGoalEffectAnimation] " + e.message());
        return;
    }
    // Stopping the outer clip leaves its parts to be started separately.
    for (const auto& part : clip_->parts())
        if (part.clip) part.clip->playAll();
    checkFirstAllChildren(*clip_);
}

ReelGoalEffectAnimation::~ReelGoalEffectAnimation() = default;

void ReelGoalEffectAnimation::checkFirstAllChildren(platform::TimelineClip& clip) {
    // Children first, the clip itself last. The parts may change while a check jumps a child.
    std::vector<std::shared_ptr<platform::TimelineClip>> children;
    for (const auto& part : clip.parts())
        if (part.clip) children.push_back(part.clip);
    for (const auto& child : children) checkFirstAllChildren(*child);
    checkAddedChild(clip);
}

// The clip's current sequence name is the request; a clip in some other sequence is left as it is.
void ReelGoalEffectAnimation::checkAddedChild(platform::TimelineClip& clip) {
    const std::string sequence = clip.currentSequence();
    if (sequence == EVENT_RANDOM_FRAMES) randomFrames(clip);
    else if (sequence == EVENT_FLOWER_START) flowerStart(clip);
}

void ReelGoalEffectAnimation::flowerStart(platform::TimelineClip& clip) {
    clip.gotoAndPlay(MathEx::rand_int(FLOWER_FIRST_FRAME, FLOWER_LAST_FRAME));
}

void ReelGoalEffectAnimation::randomFrames(platform::TimelineClip& clip) {
    // Frames count from 1 here, and the piece stays stopped on the one drawn.
    clip.gotoAndStop(MathEx::rand_int(1, clip.totalFrames()));
}

}  // namespace rabbit
