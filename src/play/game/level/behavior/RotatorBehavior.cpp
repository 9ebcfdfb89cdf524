#include "game/level/behavior/RotatorBehavior.h"

#include <cmath>
#include <numbers>

#include "game/actor/IActorGraphic.h"
#include "game/actor/IPicture.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/JsonConvert.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"

namespace rabbit {

namespace {

// Ground distances count y this many times.
// Radians per 256th of a turn.
constexpr double UNIT = std::numbers::pi / 128;

}  // namespace

bool RotatorBehavior::dizzily() const { return std::fabs(rotatorSpeed) > DIZZY_SPEED; }

void RotatorBehavior::onInit() { step->height = conf_BaseHeight; }

void RotatorBehavior::setParams(const nlohmann::json& record) {
    StepBehaviorBase::setParams(record);
    rotatorSpeed = 0;
    if (auto it = record.find("rotatorSpeed"); it != record.end()) {
        // Numeric text converts; anything that gives no finite number leaves the table still.
        const double v = JsonConvert::number(*it).value_or(0);
        rotatorSpeed = std::isfinite(v) ? v : 0;
    }
}

nlohmann::json RotatorBehavior::getParams() const {
    nlohmann::json params = StepBehaviorBase::getParams();
    params["rotatorSpeed"] = rotatorSpeed;
    return params;
}

void RotatorBehavior::onPlayerStand(IPlayer& rabbit) {
    StepBehaviorBase::onPlayerStand(rabbit);
    landingCount = 0;
}

void RotatorBehavior::onLandedPlayerUpdate(IPlayer& rabbit) {
    StepBehaviorBase::onLandedPlayerUpdate(rabbit);
    if (isFreezed()) return;
    const double gx = rabbit.x() - step->x;
    const double gy = COMP * (rabbit.y() - step->y);
    const double d = std::hypot(gx, gy);
    const double a = std::atan2(gy, gx) / UNIT;
    rabbit.setX(step->x + d * std::cos(UNIT * (a + rotatorSpeed)));
    rabbit.setY(step->y + d * std::sin(UNIT * (a + rotatorSpeed)) / COMP);
    // The landing resets the count and the first update follows in the same fixed step, so
    // the sound starts with the landing and repeats every interval.
    if (rotatorSpeed != 0 && landingCount % SOUND_INTERVAL == 0) playRotatingSound();
    const PlayerState state = rabbit.getPlayerState();
    if (state == PlayerState::Stand || state == PlayerState::Wakeup) rabbit.rotateDelta(rotatorSpeed * 180 / 128);
    ++landingCount;
}

void RotatorBehavior::onViewInit(IStepView& view) {
    StepBehaviorBase::onViewInit(view);
    // The clip turns inside a flattened container, so the table turns as an ellipse on the water.
    auto container = LevelMedia::get().newContainer();
    clip_ = getClip(PICTURE, subTypeNumber);
    container->addChild(clip_);
    const double k = sizeRatio();
    container->setScaleX(k);
    container->setScaleY(k / COMP);
    container->setY(-step->height);
    view.graphic().addChild(container);
}

void RotatorBehavior::onViewUpdate(IStepView&) {
    if (!clip_ || isFreezed()) return;
    clip_->setRotation(clip_->rotation() + rotatorSpeed * UNIT);
}

std::optional<std::string> RotatorBehavior::defaultLandingSound() const {
    switch (subTypeNumber) {
        case 2:
            return std::string("SE_FOOTSTEPS_ROTATOR_2");
        case 3:
            return std::string("SE_FOOTSTEPS_ROTATOR_3");
        default:
            return std::string("SE_FOOTSTEPS_ROTATOR_1");
    }
}

void RotatorBehavior::playRotatingSound() { LevelMedia::get().playSound(SE_GIMMICK_ROTATE); }

void RotatorBehavior::dispose() {
    clip_.reset();
    StepBehaviorBase::dispose();
}

}  // namespace rabbit
