/*
 * Keeps a set of halos living one life after another along a level line, and scatters them when
 * the goal event arrives. initialize() makes one batch per picture frame, all sharing one hue
 * matrix, and then the halos that write into those batches. main() steps the halos and renews the
 * finished ones until the state turns to goal. draw() turns the shared matrix, so the batches
 * change colour together.
 */
#include "game/actor/scenery/GoalLineLight.h"

#include "core/AppInfo.h"
#include "game/GameEvent.h"
#include "game/IRabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IPicture.h"
#include "game/actor/scenery/HaloLight.h"
#include "game/actor/scenery/HaloParticleBatch.h"
#include "game/level/LevelMedia.h"
#include "platform/display/FragmentFilter.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Texture.h"
#include "platform/runtime/EventDispatcher.h"
#include "utils/MathEx.h"

namespace rabbit {

GoalLineLight::GoalLineLight(double goalY)
    : left_(-AppInfo::view().width / 2 - MARGIN), range_(AppInfo::view().width + 2 * MARGIN), goalY_(goalY + Y_OFFSET) {}

GoalLineLight::~GoalLineLight() { dispose(); }

void GoalLineLight::initialize() {
    registerActor(ActorManager::PRIO_GROUND);
    registerGraphic(ActorManager::LAYER_MAIN);
    hueFilter_ = std::make_shared<platform::ColorMatrix>();
    currentHue_ = 0;
    hueDelta_ = HUE_DELTA;
    haloClip_ = LevelMedia::get().getClip(HALO_CLIP);
    auto* clip = dynamic_cast<platform::MovieClip*>(haloClip_.get());
    const int frames = std::max(1, haloClip_->numFrames());
    // Whole slots only: with 3 frames, 140 / 3 gives 46 slots a batch, which serve 138 halos. The
    // last two get slot 46, which setQuad() ignores.
    const int slots = FIRST_LIGHTS_NUM / frames;
    for (int f = 0; f < frames; ++f) {
        std::shared_ptr<platform::Texture> texture = clip ? clip->getFrameTexture(f) : nullptr;
        auto batch = std::make_shared<HaloParticleBatch>(slots, texture, hueFilter_);
        // Later frames draw over earlier ones.
        actorGraphic()->platform::Sprite::addChild(batch);
        batches_.push_back(batch);
    }
    for (int i = 0; i < FIRST_LIGHTS_NUM; ++i) {
        // Halos with the same slot number get different phases. With 3 frames, halos 6, 7 and 8
        // share slot 2 with phases 0, 1 and 2. Each moves on one batch a step, so they never write
        // to the same batch in one step.
        const int phase = i % frames;
        std::shared_ptr<platform::Texture> texture = clip ? clip->getFrameTexture(phase) : nullptr;
        const double w = texture ? texture->frameWidth() : PLAIN_HALO_SIZE;
        const double h = texture ? texture->frameHeight() : PLAIN_HALO_SIZE;
        // Halos past the last whole slot get a slot number beyond it and are never written.
        auto halo = std::make_shared<HaloLight>(w, h, left_, range_, phase, i / frames, batches_);
        if (texture) halo->setTexture(texture);
        if (clip) halo->setPivot(clip->pivotX(), clip->pivotY());
        else halo->setPivot(w / 2, h / 2);
        halo->initialize();
        // HaloLight::initialize() picks a new x but leaves y alone, so the height has to be set
        // after it, here and at each renewal.
        halo->setY(goalY_);
        haloLights_.push_back(std::move(halo));
    }
    if (auto* events = dynamic_cast<platform::EventDispatcher*>(scene())) {
        events->addEventListener(GameEvent::OverGoal::NAME, lifetime_.token(), [this](platform::Event& e) {
            const auto& over = GameEvent::payloadOf<GameEvent::OverGoal>(e);
            onOverGoal(over.x, over.y);
        });
    }
}

void GoalLineLight::main() {
    // The lock of the level is not looked at: the halos rise through cut scenes too.
    const bool neutral = state_ == STATE_NEUTRAL;
    for (auto& halo : haloLights_) {
        halo->main();
        if (!halo->isLifeOver()) continue;
        if (neutral) {
            halo->initialize();
            halo->setY(goalY_);
        } else {
            // main() goes on taking a little off the scale of a finished halo, so it is put back
            // to 0 each step; otherwise it would grow again, mirrored, below zero.
            halo->setScale(0);
        }
    }
}

// The line moves with the world, so later halos start from its new height. Before the goal a halo
// wraps within the band: in a view 480 wide, left_ is -270 and range_ 540, so x = -280 becomes
// 260.
void GoalLineLight::scroll(double dx, double dy) {
    goalY_ -= dy;
    for (auto& halo : haloLights_) {
        halo->setX(halo->x() - dx);
        halo->setY(halo->y() - dy);
        if (!halo->isGoalStatus) halo->setX(MathEx::repeat(halo->x() - left_, range_) + left_);
    }
}

void GoalLineLight::onOverGoal(double rabbitX, double rabbitY) {
    goalX_ = rabbitX;
    goalCoordY_ = rabbitY;
    for (auto& halo : haloLights_) {
        const double dx = halo->x() - rabbitX;
        const double dy = halo->y() - rabbitY;
        // Halos further from the rabbit fly off faster. One that is 100 to the right and 20 above
        // gets vx = 7 and vy = -4; the fall of 0.2 a step then stops its rise after 20 steps.
        halo->vx = dx != 0 ? GOAL_VX_RATE * dx : 0;
        halo->vy = dy != 0 ? GOAL_VY_RATE * dy : 1;
        halo->setAsAfterGoal();
    }
    state_ = STATE_GOAL;
}

void GoalLineLight::draw() {
    Actor::draw();
    // The hue moves per draw, not per step: from -1 to 1 by 0.02 takes about 100 draws.
    currentHue_ += hueDelta_;
    if (currentHue_ >= 1) {
        // Rebuilt from the identity once a cycle, so that rounding does not pile up.
        currentHue_ = -1;
        hueFilter_->reset();
        hueFilter_->adjustHue(-1);
    } else {
        hueFilter_->adjustHue(hueDelta_);
    }
    // Hides the whole band once scrolling has brought the line to 0 or less; the halos are still
    // stepped.
    graphic().setVisible(goalY_ > 0);
}

void GoalLineLight::dispose() {
    lifetime_.end();
    // The halos hold a reference to batches_, so they are let go before it is emptied.
    haloLights_.clear();
    haloClip_.reset();
    batches_.clear();
    Actor::dispose();
}

}  // namespace rabbit
