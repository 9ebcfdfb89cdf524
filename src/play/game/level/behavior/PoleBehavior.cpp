/*
 * Runs a post that knocks the rabbit away, or is smashed and later stands again. Landing and
 * collision both lead to onPlayerCollision, which pushes out and bumps or, with the pestle, starts
 * the countdown that onUpdate carries through rubble and back. viewFrame links logic and picture:
 * 0 is the standing pole, 1 the rubble. The height change is split: onStepChangeState lowers it to
 * the rubble's, onUpdate restores it.
 */
#include "game/level/behavior/PoleBehavior.h"

#include <algorithm>
#include <cmath>

#include "game/IRabbitGameBody.h"
#include "game/actor/IActorGraphic.h"
#include "game/actor/IStepReflex.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "stage/TimeZone.h"

namespace rabbit {

namespace {

// Opacity steps of 0.02 must land on 0.4 and 1 exactly, whatever the rounding.
constexpr double FADE_EPSILON = 1e-9;

}  // namespace

void PoleBehavior::onInit() {
    bumpTimer = 0;
    // A pole restored as "interval" has no saved countdown: it breaks as if just hit.
    pulverizeInterval = PULVERIZE_STEPS;
    rebuildInterval = -1;
    viewFrame = 0;
    // The record's radius gives way to the generic sizes until the configuration applies.
    step->radius = conf_BaseRadius;
    step->height = conf_BaseHeight;
    step->changeState(STATE_NORMAL, true);
}

// The pole's own size goes in before the base call, so that configured values can still replace
// it; the step then takes the result.
void PoleBehavior::setConfigs(const std::vector<LevelConfigData>& configs) {
    conf_BaseRadius = POLE_RADIUS;
    conf_BaseHeight = POLE_HEIGHT;
    StepBehaviorBase::setConfigs(configs);
    step->radius = conf_BaseRadius;
    step->height = conf_BaseHeight;
}

void PoleBehavior::onUpdate() {
    const auto& state = step->currentState();
    if (state == STATE_NORMAL) {
        viewFrame = 0;
    } else if (state == STATE_INTERVAL) {
        // The tenth update after the hit brings this from 10 to 0; only then does the pole become
        // a ghost.
        if (--pulverizeInterval <= 0) {
            step->ghost = true;
            rebuildInterval = REBUILD_STEPS;
            step->changeState(STATE_PULVERIZED);
        }
    } else if (state == STATE_PULVERIZED) {
        step->ghost = true;
        viewFrame = 1;
        if (--rebuildInterval <= 0) {
            viewFrame = 0;
            step->ghost = false;
            step->height = conf_BaseHeight;
            rebuildInterval = -1;
            step->changeState(STATE_NORMAL, true);
        }
    }
    if (bumpTimer > 0) --bumpTimer;
}

void PoleBehavior::onPlayerLanding(IPlayer& rabbit) {
    // Coming down on its top is a collision like any other: nobody stands on a pole.
    if (step->currentState() == STATE_NORMAL) onPlayerCollision(rabbit);
}

void PoleBehavior::onPlayerCollision(IPlayer& rabbit) {
    if (step->currentState() != STATE_NORMAL) return;
    // A pestle hit skips the push and the bump. Once the state has left normal, further collisions
    // do nothing until the pole stands again.
    if (rabbit.item() == StepData::ITEM_PESTLE) {
        rabbit.spendItemTemp();
        rabbit.paralizeInAir(PESTLE_PARALYSIS);
        pulverizeInterval = PULVERIZE_STEPS;
        step->changeState(STATE_INTERVAL);
        return;
    }
    pushOut(rabbit);
    bump(rabbit);
}

void PoleBehavior::pushOut(IPlayer& rabbit) const {
    const double p = step->intersectActor(rabbit);
    if (p == 0) return;
    // Along the ground line from the rabbit to the pole; a rabbit at the centre goes to -x.
    const double a = std::atan2(COMP * (step->y - rabbit.y()), step->x - rabbit.x());
    // The angle was taken with y stretched by COMP, so the y part is divided by it again. A rabbit
    // level with the pole, on its left and overlapping by 5, has angle 0 and moves 5 further left.
    rabbit.setX(rabbit.x() - p * std::cos(a));
    rabbit.setY(rabbit.y() - p * std::sin(a) / COMP);
}

void PoleBehavior::bump(IPlayer& rabbit) {
    // In front means a larger y while moving toward smaller y. With radius 30 the rabbit must be
    // less than 40 to either side; a speed of (8, -12) then becomes (-2, 3).
    const bool inFront = rabbit.y() > step->y && rabbit.vy() < 0;
    if (!inFront || std::fabs(rabbit.x() - step->x) >= step->radius + BUMP_THRESHOLD) return;
    LevelMedia::get().playSound(SE_ACTION_BUMP);
    rabbit.setVx(-rabbit.vx() / BUMP_REBOUND);
    rabbit.setVy(-rabbit.vy() / BUMP_REBOUND);
    rabbit.setVz(0);
    for (double sx : {-STAR_SPEED, STAR_SPEED})
        for (double sy : {-STAR_SPEED, STAR_SPEED}) rabbit.addStarParticle(sx, sy);
    bumpTimer = BUMP_STEPS;
    rabbit.cancelFloat();
}

void PoleBehavior::onViewInit(IStepView& view) {
    surface = getClip(PICTURE, subTypeNumber);
    // A view made while the pole is rubble starts on the rubble frame.
    surface->gotoFrame(viewFrame);
    if (reversed) surface->setScaleX(-1);
    view.graphic().addChild(surface);
}

void PoleBehavior::fade(IStepView& view) const {
    IRabbitGameBody* body = gameBody() ? gameBody() : view.scene();
    const IPlayer* rabbit = body ? body->player() : nullptr;
    IActorGraphic& g = view.graphic();
    // True while the rabbit's y lies within the stretch the pole covers: y 1000, height 600 and
    // radius 30 give 370 to 1000, ends excluded. Without a rabbit the pole returns to opaque.
    const bool behind = rabbit && view.y() > rabbit->y() && view.y() - view.height() - view.radius() < rabbit->y();
    if (behind) {
        if (g.alpha() > FADE_MIN + FADE_EPSILON) g.setAlpha(std::max(FADE_MIN, g.alpha() - FADE_STEP));
    } else if (g.alpha() < 1 - FADE_EPSILON) {
        g.setAlpha(std::min(1.0, g.alpha() + FADE_STEP));
    }
}

void PoleBehavior::onViewUpdate(IStepView& view) {
    const auto& state = step->currentState();
    if (state == STATE_NORMAL) {
        fade(view);
        if (bumpTimer > 0) {
            // The shake shrinks with the timer and changes side by parity: 49 gives +4.9, 48 gives
            // -4.8.
            const double shake = bumpTimer / BUMP_SHAKE_DIVISOR;
            view.setX(step->x + (bumpTimer % 2 == 0 ? -shake : shake));
        }
    } else if (state == STATE_PULVERIZED) {
        // The last stretch in rubble: it blinks with the standing pole.
        viewFrame = rebuildInterval < BLINK_STEPS && rebuildInterval % 2 == 0 ? 0 : 1;
    }
    if (surface) surface->gotoFrame(viewFrame);
}

void PoleBehavior::onReflexInit(IStepReflex& reflection, IStepView& view) {
    auto container = LevelMedia::get().newContainer();
    shadowClip = getClip(reflexTextureName(), 1);
    // The shadow's frames run opposite to the surface's: 0 is rubble, 1 is standing, hence the 1 -
    // viewFrame in showFrames.
    shadowClip->gotoFrame(step->currentState() == STATE_PULVERIZED ? 0 : 1);
    if (IRabbitGameBody* body = gameBody() ? gameBody() : view.scene()) {
        shadowClip->setColor(body->timeZone().shadowColor());
    }
    container->addChild(shadowClip);
    // The post's shadow keeps its size whatever the pole's radius.
    reflection.graphic().setScaleX(reflexTextureScaleXRate());
    reflection.graphic().setScaleY(reflexTextureScaleYRate());
    reflection.graphic().addChild(container);
}

void PoleBehavior::onStepChangeState(const std::string& state, IStepView& view, IStepReflex&, bool) {
    if (state == STATE_PULVERIZED) {
        LevelMedia::get().playSound(SE_ITEM_BREAK_ROCK);
        view.pulverize();
        step->height = RUBBLE_HEIGHT;
        viewFrame = 1;
        // Fading and shaking run only in the normal state, so what they left is undone here;
        // otherwise the rubble could stay faint and off centre.
        view.graphic().setAlpha(1);
        view.setX(step->x);
    } else {
        viewFrame = 0;
    }
    showFrames();
}

void PoleBehavior::showFrames() {
    if (surface) surface->gotoFrame(viewFrame);
    if (shadowClip) shadowClip->gotoFrame(1 - viewFrame);
}

Rect PoleBehavior::calcViewRectFromArea(const Rect& rectangle) const {
    Rect r = rectangle;
    // The reach upward follows the current height: 900 for a pole of 600, 310 in rubble.
    r.moveTop(-(step->height + VIEW_VANISH_MARGIN_TOP));
    r.x -= VIEW_VANISH_MARGIN_X;
    r.width += 2 * VIEW_VANISH_MARGIN_X;
    r.height += VIEW_VANISH_MARGIN_BOTTOM;
    return r;
}

}  // namespace rabbit
