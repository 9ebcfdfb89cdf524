/*
 * Keeps the respawn step, the offset on it and the item status, and rebuilds the rabbit from them.
 * updatePoint stores the place, PlayerItems stores the status through setStatus, and respawn reads
 * both back. resume first fills the same fields from a saved record, then either restores a miss
 * or goal state directly or goes through respawn.
 */
#include "game/actor/player/PlayerRespawn.h"

#include <cmath>

#include "data/GameProgressSaveData.h"
#include "game/GameEvent.h"
#include "game/IRabbitGameBody.h"
#include "game/actor/player/Player.h"
#include "game/actor/player/PlayerItems.h"
#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "platform/runtime/Error.h"
#include "utils/MathEx.h"

namespace rabbit {

PlayerRespawn::PlayerRespawn(Player& rabbit, const GameProgressSaveData* record) : rabbit_(rabbit) {
    // Copied, so the caller's record need not outlive the constructor.
    if (record) record_ = std::make_unique<GameProgressSaveData>(*record);
}

PlayerRespawn::~PlayerRespawn() = default;

void PlayerRespawn::reset() {
    step_ = nullptr;
    point_.reset();
    blinkTime_ = 0;
    status_ = {};
}

std::unique_ptr<GameProgressSaveData> PlayerRespawn::takeRecord() { return std::move(record_); }

void PlayerRespawn::respawn(bool fromInterruption) {
    Player& r = rabbit_;
    IRabbitGameBody& body = *r.scene();
    if (!step_) {
        step_ = r.level().getBeginStep();
        // Any offset left over belonged to another step, so the begin step is taken at its middle.
        point_ = Point{0, 0};
    }
    if (!step_) throw platform::Error("[Player] no step to respawn on");
    StepData& rs = *step_;
    const Point offset = point_.value_or(Point{0, 0});
    r.x_ = rs.x + offset.x;
    r.y_ = rs.y + offset.y;
    r.z_ = rs.top();
    r.awayFromLandingStep();
    // Set before the items are handled, because remove and fixSpentIfAble both read landingStep_.
    r.landingStep_ = &rs;
    r.slipX_ = r.slipY_ = 0;
    r.graphic().setVisible(true);
    r.shadow_->graphic().setVisible(true);
    if (!fromInterruption) blinkTime_ = RESPAWN_BLINK;
    PlayerItems& items = r.items_;
    items.restore(status_.item, status_.tempSpentItem, status_.itemUsedFromMenu);
    if (items.item() == StepData::ITEM_SKATE) {
        // The ice does not come back with a respawn.
        items.remove(false);
        items.fixSpentIfAble();
        // Cleared last, since fixSpentIfAble may itself write the status.
        status_ = {};
    } else {
        r.changeCharacter(PlayerItems::modelNameFor(items.item()), false);
    }
    rs.behavior().onPlayerRespawning(r);
    if (!fromInterruption) {
        body.respawn();
        r.normalizePosition();
    }
    r.tell(GameEvent::Respawned{});
    rs.behavior().onPlayerStand(r);
    r.changePlayerState(PlayerState::Stand, false);
}

void PlayerRespawn::updatePoint(StepData& step) {
    if (!step.isRespawnable()) return;
    Player& r = rabbit_;
    step_ = &step;
    Point offset{r.x_ - step.x, r.y_ - step.y};
    // A rabbit beyond the rim is pulled back onto it in the same direction. With radius 100, a
    // rabbit straight along y gets an offset of 100 / 1.5, about 66.7, as the rim is flattened in
    // y.
    if (step.distance(r.x_, r.y_) > step.radius) {
        // Ground angle: y counts 1.5 times.
        const double a = MathEx::angle(step.x, step.y * Player::COMP, r.x_, r.y_ * Player::COMP);
        offset = {MathEx::vx(a, step.radius), MathEx::vy(a, step.radius) / Player::COMP};
    }
    point_ = offset;
    if (r.items_.item() != StepData::ITEM_SKATE) r.requestAutosave();
}

std::int32_t PlayerRespawn::stepUniqueId() const { return step_ ? step_->uniqueId : -1; }

bool PlayerRespawn::blinkStep() {
    if (blinkTime_ <= 0) return false;
    --blinkTime_;
    return true;
}

void PlayerRespawn::resume(const GameProgressSaveData& record) {
    Player& r = rabbit_;
    IRabbitGameBody& body = *r.scene();
    Level& lv = r.level();
    r.life_ = record.life;
    r.missCount_ = record.missCount;
    // An id the level does not know gives no step, and respawn then falls back to the begin step.
    step_ = lv.getStepFromUniqueId(record.respawnStepUniqueId);
    // A NaN or infinite saved coordinate becomes 0, so it cannot spread into the rabbit's
    // position.
    auto finiteOr0 = [](double v) { return std::isfinite(v) ? v : 0.0; };
    if (step_) point_ = Point{finiteOr0(record.respawnPoint_x), finiteOr0(record.respawnPoint_y)};
    status_ = {record.respawnStatus_item, record.respawnStatus_tempSpentItem, record.respawnStatus_itemUsedFromMenu};
    r.items_.restore(record.usingItem, record.tempSpentItem, record.itemPurchasedFromMenu);
    StepData* begin = lv.getBeginStep();
    // Saved coordinates are relative to the begin step: 30 with the step at 200 gives 230.
    r.x_ = finiteOr0(record.playerCoord_x) + (begin ? begin->x : 0);
    r.y_ = finiteOr0(record.playerCoord_y) + (begin ? begin->y : 0);
    r.z_ = 0;
    r.graphic().setVisible(true);
    r.shadow_->graphic().setVisible(true);
    const std::string state = record.state.value_or(GameProgressSaveData::STATE_NEUTRAL);
    // Miss, eaten and goal keep the position and items restored above, with the plain model put
    // on.
    if (state == GameProgressSaveData::STATE_MISS || state == GameProgressSaveData::STATE_MISS_BY_EATEN) {
        r.changeCharacter(PlayerItems::MODEL_NORMAL, false);
        r.changePlayerState(state == GameProgressSaveData::STATE_MISS ? PlayerState::Miss : PlayerState::Eaten, false);
        body.changeState(GameBodyState::Neutral);
    } else if (state == GameProgressSaveData::STATE_GOAL) {
        r.changeCharacter(PlayerItems::MODEL_NORMAL, false);
        r.changePlayerState(PlayerState::Goal, false);
        body.changeState(GameBodyState::Clear);
    } else {
        body.changeState(GameBodyState::Neutral);
        body.action();
        // Overwrites the position and items set above with those of the respawn step and status;
        // true skips the blink and the body's own respawn.
        respawn(true);
    }
}

}  // namespace rabbit
