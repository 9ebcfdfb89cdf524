#include "game/level/behavior/WarpBehavior.h"

#include "game/IRabbitGameBody.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/actor/IPicture.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/LevelData.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "game/level/StepGroup.h"
#include "game/level/behavior/NormalBehavior.h"

namespace rabbit {

void WarpBehavior::onInit() {
    step->height = conf_BaseHeight;
    pairStep = nullptr;
}

// The first step of the same id in the sorted groups that is neither this warp nor another
// one: warps never pair with warps, and warps of one id share their partner.
void WarpBehavior::assosiateWithOthers(LevelData& levelData) {
    pairStep = nullptr;
    for (const StepGroup& group : levelData.sequence()) {
        for (const auto& other : group.steps()) {
            if (other.get() == step || other->id != step->id || other->type() == StepData::TYPE_WARP) continue;
            pairStep = other.get();
            return;
        }
    }
}

void WarpBehavior::onPlayerLanding(IPlayer& rabbit) {
    if (pairStep) {
        throwRabbit(rabbit);
    } else {
        StepBehaviorBase::onPlayerLanding(rabbit);
    }
}

// The rabbit never stands on the warp: it takes off at once and the game body's cut scene
// lands it on the partner.
void WarpBehavior::throwRabbit(IPlayer& rabbit) {
    LevelMedia::get().playSound("SE_FOOTSTEPS_BOUNCE");
    LevelMedia::get().playSound("SE_PLAYER_JUMP");
    rabbit.addJumpSmoke();
    IRabbitGameBody* body = gameBody() ? gameBody() : rabbit.scene();
    if (body) {
        body->actorFactory().splashParticles(rabbit, SPLASH_COUNT, SPLASH_MIN_SPEED, SPLASH_MAX_SPEED,
                                             SPLASH_MIN_RISE, SPLASH_MAX_RISE);
    }
    rabbit.addShockWave(1);
    finishTween();
    springScale = SPRING_DIP;
    playTween(platform::Tween::seconds(SPRING_SECONDS, platform::Easing::elasticOutWith(2, 0.0002))
                  .to({[this] { return springScale; }, [this](double v) { springScale = v; }}, 0));
    rabbit.changePlayerState(PlayerState::Warp);
    if (body) body->warpCut(*pairStep);
}

void WarpBehavior::onViewInit(IStepView& view) {
    clip_ = NormalBehavior::addSurface(view, getClip(PICTURE, subTypeNumber), sizeRatio(), step->height);
}

void WarpBehavior::onViewUpdate(IStepView&) {
    if (!clip_) return;
    const double s = sizeRatio() * (1 + springScale);
    clip_->setScaleX(s);
    clip_->setScaleY(s);
}

void WarpBehavior::dispose() {
    pairStep = nullptr;
    clip_.reset();
    StepBehaviorBase::dispose();
}

}  // namespace rabbit
