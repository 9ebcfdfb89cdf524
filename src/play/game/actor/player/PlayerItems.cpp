/*
 * Applies the held item's effects by acting directly on the Player's motion, model and landing
 * step. Use has two stages: spendTemp copies item_ into tempSpent_ while the item may still be
 * held, and fixSpentIfAble clears that mark once the item is gone and the rabbit is on a
 * respawnable step. Landings, water contacts, take-offs and float steps each test item_ to choose
 * their rule. The respawn status is rewritten on a purchase and on settling, so a respawn gives
 * back the item state of that moment.
 */
#include "game/actor/player/PlayerItems.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "animation/controller/MotionController.h"
#include "game/GameEvent.h"
#include "game/IRabbitGameBody.h"
#include "game/actor/IActorManager.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/Guide.h"
#include "game/actor/player/Player.h"
#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "input/TouchInput.h"
#include "platform/runtime/Log.h"
#include "utils/MathEx.h"

namespace rabbit {

PlayerItems::PlayerItems(Player& rabbit) : rabbit_(rabbit) {}

PlayerItems::~PlayerItems() = default;

std::string PlayerItems::modelNameFor(const std::optional<std::string>& item) {
    if (!item) return MODEL_NORMAL;
    if (*item == StepData::ITEM_BALLOON) return MODEL_BALLOON;
    if (*item == StepData::ITEM_SKIM) return "USAGI_0021";
    if (*item == StepData::ITEM_CLOUD) return "USAGI_0031";
    if (*item == StepData::ITEM_SKATE) return "USAGI_0041";
    if (*item == StepData::ITEM_PESTLE) return "USAGI_0051";
    return MODEL_NORMAL;
}

// Sets only these three fields: the model, ice timer, skim count and cloud stay as they are, so
// the caller has to put on the matching model, as PlayerRespawn::respawn does.
void PlayerItems::restore(std::optional<std::string> item, std::optional<std::string> tempSpent, bool fromMenu) {
    item_ = std::move(item);
    tempSpent_ = std::move(tempSpent);
    usedFromMenu_ = fromMenu;
}

// --- Taking, using, settling, taking off ---

bool PlayerItems::purchase(const std::string& item, bool usedFromMenu) {
    Player& r = rabbit_;
    IRabbitGameBody& body = *r.scene();
    const std::string model = modelNameFor(item);
    // Checked before anything changes, so a refusal leaves the held item, the ice and the respawn
    // status untouched.
    if (!r.canWear(model)) {
        // Taking the item half-way would leave a rabbit with no controller: refuse it whole.
        platform::Log::error("[Player] the item " + item + " is refused: its model " + model +
                             " is not loaded in the system group");
        return false;
    }
    // Has to run before item_ is overwritten, since the test looks at the old item. A skate bought
    // over a skate thaws here and freezes again below.
    if (item_ == StepData::ITEM_SKATE) body.defreeze();
    item_ = item;
    // The new item starts unused. If the same balloon were taken again with the old mark left,
    // applyLandingRules would see tempSpent_ == item_ and remove it at the next landing.
    tempSpent_.reset();
    usedFromMenu_ = usedFromMenu;
    if (usedFromMenu) {
        r.tell(GameEvent::PurchaseItemFromMenu{item});
    } else {
        r.tell(GameEvent::PurchaseItem{item});
    }
    // The skate counts as used from the moment it is taken. As item_ is still held, fixSpentIfAble
    // charges nothing here and at most records the respawn status.
    if (item == StepData::ITEM_SKATE) {
        body.freeze();
        skateTimer_ = FREEZE_DURATION;
        spendTemp();
        fixSpentIfAble();
        if (r.landingStep_) r.landingStep_->behavior().onFreezedDuringPlayerLanding(r);
    }
    // Recorded directly, because fixSpentIfAble returns early when the rabbit is not on a
    // respawnable step.
    r.respawn_.setStatus({item_, tempSpent_, usedFromMenu_});
    r.play("SE_ACTION_CHANGE");
    r.changePlayerState(PlayerState::Stand, false);
    r.changeCharacter(model, true);
    // No save is requested while the skate is held; PlayerRespawn::updatePoint keeps the same
    // rule.
    if (item != StepData::ITEM_SKATE) r.requestAutosave();
    return true;
}

void PlayerItems::cancel() {
    Player& r = rabbit_;
    const PlayerState state = r.getPlayerState();
    if ((state != PlayerState::Stand && state != PlayerState::Wakeup) || !item_) return;
    // Marked before remove clears item_, so that fixSpentIfAble finds a spent item no longer held
    // and can charge it. Assigned directly instead of through spendTemp, so no UseItem event is
    // sent.
    tempSpent_ = item_;
    remove(false);
    fixSpentIfAble();
    if (r.landingStep_ && r.landingStep_->isRespawnable()) r.requestAutosave();
}

void PlayerItems::spendTemp() {
    if (!item_) return;
    tempSpent_ = item_;
    rabbit_.tell(GameEvent::UseItem{*item_});
}

void PlayerItems::fixSpentIfAble() {
    Player& r = rabbit_;
    // Off a respawnable step nothing is settled: the mark and the menu flag wait for a later call.
    if (!r.landingStep_ || !r.landingStep_->behavior().isRespawnable()) return;
    // A spent item can still be held, such as a skim between bounces; it is charged only after it
    // has been taken off.
    if (tempSpent_ && !item_) {
        if (usedFromMenu_) r.scene()->spendUsedItem(*tempSpent_);
        usedFromMenu_ = false;
        tempSpent_.reset();
    }
    // Comes after the charge, so the stored status no longer carries an item that has just been
    // settled.
    r.respawn_.setStatus({item_, tempSpent_, usedFromMenu_});
}

// Leaves tempSpent_ and usedFromMenu_ alone, since fixSpentIfAble needs both afterwards to charge
// the item.
void PlayerItems::remove(bool onLanding) {
    Player& r = rabbit_;
    IRabbitGameBody& body = *r.scene();
    if (item_ == StepData::ITEM_SKATE) {
        body.defreeze();
        if (r.landingStep_) r.landingStep_->behavior().onDefreezedDuringPlayerLanding(r);
    }
    platform::Log::debug("[Player] removeItem " + item_.value_or("(none)"));
    item_.reset();
    r.tell(GameEvent::ItemEnd{});
    r.play("SE_ACTION_CHANGE_OVER");
    r.changeCharacter(MODEL_NORMAL, true);
    if (onLanding) r.action(MotionController::LANDING);
}

void PlayerItems::applyLandingRules(const StepData& step) {
    if (!item_) return;
    if (step.itemIsAvailable && usedFromMenu_) {
        // The step's own item is offered next; the menu item makes way for it.
        remove();
    } else if (tempSpent_ == item_) {
        // item_ holds a value here, so equality means it has been used. A cloud stays through the
        // landing on the cloud itself and goes at the landing after the jump off it; a skate stays
        // while its ice lasts. A spent skim is not removed by this rule.
        if (item_ == StepData::ITEM_BALLOON || (item_ == StepData::ITEM_CLOUD && jumpedFromCloud_) ||
            (item_ == StepData::ITEM_SKATE && skateTimer_ <= 0)) {
            remove();
        }
    }
}

bool PlayerItems::catchOnWater() {
    Player& r = rabbit_;
    IRabbitGameBody& body = *r.scene();
    if (item_ == StepData::ITEM_SKIM) {
        spendTemp();
        // Counts 0 to 8 bounce, so the tenth contact of one flight is the miss.
        if (skimCount_ >= SKIM_LIMIT) return false;
        static constexpr const char* COMBO[] = {"SE_ACTION_COMBO_JUMP_1", "SE_ACTION_COMBO_JUMP_2",
                                                "SE_ACTION_COMBO_JUMP_3", "SE_ACTION_COMBO_JUMP_4",
                                                "SE_ACTION_COMBO_JUMP_5"};
        r.addJumpSmoke();
        body.actorFactory().splashParticles(r, 10, 2, 6, 3, 5);
        r.addShockWave(0.5);
        // The sound climbs with each bounce and stays on the fifth from there on.
        r.play(COMBO[std::min(skimCount_, 4)]);
        r.z_ = 0;
        r.vx_ /= SKIM_SPEED_DIV;
        r.vy_ /= SKIM_SPEED_DIV;
        // Negative z is up. A fall at 10 gives min(3 - 10, -3) = -7, so a bounce loses 3; a fall
        // at 4 gives min(-1, -3) = -3, the least rise.
        r.vz_ = std::min(SKIM_MIN_RISE - r.vz_, -SKIM_MIN_RISE);
        ++skimCount_;
        // A bounce, not a take-off: no step's jump hook, no colour flip.
        r.changePlayerState(PlayerState::Jump, false);
        return true;
    }
    if (item_ == StepData::ITEM_SKATE) {
        if (skateTimer_ <= 0) return false;
        // The slide over the ice starts at half the flight's ground speed.
        r.slipX_ = r.vx_ / 2;
        r.slipY_ = r.vy_ / 2;
        r.changePlayerState(PlayerState::Landing);
        return true;
    }
    // The item makes one cloud: after the jump off it, the next water contact is a miss.
    if (item_ == StepData::ITEM_CLOUD && !jumpedFromCloud_) {
        useCloud();
        return true;
    }
    return false;
}

// --- The skate's ice ---

void PlayerItems::tickIce() {
    Player& r = rabbit_;
    if (skateTimer_ <= 0 || r.level().lock) return;
    // Thaws exactly once, on the step from 1 to 0; the guard above stops later calls. item_ stays
    // the skate until a landing or thawUnderStandingRabbit removes it.
    if (--skateTimer_ == 0) {
        r.scene()->defreeze();
        if (r.landingStep_) r.landingStep_->behavior().onDefreezedDuringPlayerLanding(r);
    }
}

bool PlayerItems::iceBlinks() const {
    return item_ == StepData::ITEM_SKATE && skateTimer_ > 0 && skateTimer_ < FREEZE_BLINK_DURATION;
}

// Wider than iceBlinks: also true without a skate and once the timer is at 0. At 59 both are true,
// at 0 only this one.
bool PlayerItems::isDefreezing() const { return item_ != StepData::ITEM_SKATE || skateTimer_ < FREEZE_BLINK_DURATION; }

void PlayerItems::thawUnderStandingRabbit(const StepData& step) {
    if (skateTimer_ > 0 || item_ != StepData::ITEM_SKATE) return;
    // The ice ran out under the standing rabbit: the skate goes.
    remove(false);
    // The skate was marked spent when taken, so with it gone a respawnable step settles it at
    // once.
    fixSpentIfAble();
    if (step.isRespawnable()) rabbit_.requestAutosave();
}

// --- Take-off and the balloon float ---

void PlayerItems::onTakeOff(const StepData* from) {
    skimCount_ = 0;
    // Tested before burstCloud, which empties cloudData_ and would make the comparison fail.
    if (isCloud(from)) {
        // The cloud carries one jump: it bursts under the take-off.
        spendTemp();
        burstCloud();
        jumpedFromCloud_ = true;
    } else {
        jumpedFromCloud_ = false;
    }
}

void PlayerItems::beginFlight() { floating_ = item_ == StepData::ITEM_BALLOON; }

void PlayerItems::floatStep() {
    Player& r = rabbit_;
    IRabbitGameBody& body = *r.scene();
    // count_ is the flight's step number; its step 0 starts the float and marks the balloon used.
    if (r.count_ == 0) {
        r.play("SE_ITEM_BALLOON_FLOAT");
        r.changeCharacter(MODEL_BALLOON_FLOATING, true);
        r.vx_ /= 4;
        r.vy_ /= 4;
        r.vz_ = 0;
        spendTemp();
        floatTapCount_ = 0;
        floatRotate_ = 0;
    }
    if (r.count_ < FLOAT_RISE_STEPS) {
        // From 0, 35 steps of 0.2 build a rise of 7 per step.
        r.vz_ -= FLOAT_LIFT;
    } else {
        const double drag = floatTapCount_ == 0 ? 1.01 : 1.03;
        r.vx_ /= drag;
        r.vy_ /= drag;
        r.vz_ /= 1.03;
        // Each tap adds sink. With 3 taps the speed settles near 1.03 downward; without taps the
        // rise only fades towards 0.
        r.vz_ += 0.01 * floatTapCount_;
        r.jumpAngle_ += floatRotate_;
        floatRotate_ /= 1.01;
        r.setControllerRotation(r.jumpAngle_);
        // Keeps the float from going back beyond the begin step. The move comes later, so y_ can
        // exceed the limit until the next step.
        if (StepData* begin = r.level().getBeginStep()) r.y_ = std::min(r.y_, begin->y);
        const TouchInput& input = body.input();
        if (input.press()) {
            // The angle runs from the rabbit's drawn position to the touch; taking off 128 turns
            // the push the opposite way, while the smoke goes towards the touch.
            const double a = MathEx::angle(r.x_, Player::COMP * r.y_ + r.z_, input.touch().x, Player::COMP * input.touch().y);
            r.vx_ += MathEx::vx(a - 128, FLOAT_TAP_PUSH);
            r.vy_ += MathEx::vy(a - 128, FLOAT_TAP_PUSH);
            r.addEffect(body.actorFactory().newBalloonSmoke(MathEx::vx(a, 10), MathEx::vy(a, 10)), r.x_, r.y_, r.z_);
            r.play("SE_ITEM_BALLOON_MOVE");
            floatRotate_ = std::clamp(floatRotate_ + r.vx_ / 2, -FLOAT_ROTATE_MAX, FLOAT_ROTATE_MAX);
            ++floatTapCount_;
        }
    }
    if (r.z_ < -15) {
        guideForBalloon();
    } else {
        r.guide_->hide();
    }
    r.x_ += r.vx_;
    r.y_ += r.vy_;
    r.z_ += r.vz_;
}

void PlayerItems::guideForBalloon() {
    Player& r = rabbit_;
    r.guide_->setX(r.x_);
    r.guide_->setY(r.y_);
    r.guide_->setZ(-10);
    r.guide_->showBalloonGuide(r.x_, r.y_, r.z_ + 10);
}

void PlayerItems::landFromFloat(double vx, double vy) {
    Player& r = rabbit_;
    if (r.getPlayerState() != PlayerState::Jump || item_ != StepData::ITEM_BALLOON) return;
    r.vx_ = vx;
    r.vy_ = vy;
    r.vz_ = 0;
    floating_ = false;
    // Back from the floating model to the held balloon's; the item itself goes by
    // applyLandingRules.
    r.changeCharacter(MODEL_BALLOON, true);
    r.action(MotionController::JUMPDOWN_L);
}

// Unlike landFromFloat, needs no Jump state and leaves speed and model as they are.
void PlayerItems::cancelFloat() {
    if (item_ != StepData::ITEM_BALLOON) return;
    floating_ = false;
    rabbit_.count_ = 0;
}

// --- The item cloud ---

void PlayerItems::useCloud() {
    Player& r = rabbit_;
    IRabbitGameBody& body = *r.scene();
    if (cloudData_) burstCloud();
    cloudData_ = std::make_unique<StepData>(
        "cloud", nlohmann::json{{"x", r.x_}, {"y", r.y_}, {"px", r.x_}, {"py", r.y_}, {"preX", r.x_}, {"preY", r.y_},
                                {"radius", CLOUD_RADIUS}, {"motion", StepData::MOVE_STOP}});
    auto view = body.actorFactory().newStepView(*cloudData_);
    // A plain pointer: the actor manager takes ownership of the view on the next line.
    cloudView_ = view.get();
    body.actors().addObject(std::move(view));
    // Leaves the old step before landingStep_ is pointed at the cloud.
    r.awayFromLandingStep();
    r.landingStep_ = cloudData_.get();
    spendTemp();
    cloudView_->spawn();
    r.play("SE_ITEM_MOON_APPEAR");
    r.changePlayerState(PlayerState::Landing);
}

void PlayerItems::burstCloud() {
    if (!cloudData_) return;
    rabbit_.play("SE_ITEM_MOON_DISAPPEAR");
    if (cloudView_) cloudView_->crash();
    cloudData_->unbind();
    cloudView_ = nullptr;
    // Moving the pointer keeps the step's address valid for its view and for a landingStep_ still
    // set to it, and leaves cloudData_ null, so isCloud turns false.
    burstClouds_.push_back(std::move(cloudData_));
}

void PlayerItems::scroll(double dx, double dy) {
    if (cloudData_) cloudData_->scroll(dx, dy);
}

}  // namespace rabbit
