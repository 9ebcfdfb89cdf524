/*
 * Runs the rabbit as a state machine: main notes the start position, runs the current state's
 * method, then ticks the ice and the counter. Standing and aiming share the code that carries the
 * rabbit with its step and applies the step's behaviour; a release starts a flight that ends on a
 * step, at the goal or in the water. Step hooks may switch the state in the middle of a state's
 * method, so callers compare stateSerial_ before going on. Height is negative upward, and letting
 * go of landingStep_ goes through awayFromLandingStep so that the step hears of it.
 */
#include "game/actor/player/Player.h"

#include <algorithm>
#include <cmath>

#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "game/GameEvent.h"
#include "game/IRabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/Guide.h"
#include "game/actor/player/PlayerColor.h"
#include "game/actor/player/PlayerItems.h"
#include "game/actor/player/PlayerRespawn.h"
#include "animation/controller/MotionController.h"
#include "game/level/GoalData.h"
#include "game/level/Level.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "input/TouchInput.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Model3D.h"
#include "platform/scene3d/Scene3D.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

// Ground distance and angle: y counts 1.5 times.
double groundDistance(double x1, double y1, double x2, double y2) {
    return MathEx::distance(x1, y1 * Actor::COMP, x2, y2 * Actor::COMP);
}
double groundAngle(double x1, double y1, double x2, double y2) {
    return MathEx::angle(x1, y1 * Actor::COMP, x2, y2 * Actor::COMP);
}

}  // namespace

Player::Player(const GameProgressSaveData* gameProgress) : items_(*this), respawn_(*this, gameProgress) {}

Player::~Player() = default;

// changePlayerState throws for a state without an entry, so a new state needs one here.
const std::map<PlayerState, Player::Work>& Player::works() {
    static const std::map<PlayerState, Work> table = {
        {PlayerState::Stand, &Player::act_stand},
        {PlayerState::Grapple, &Player::act_grapple},
        {PlayerState::StandToFall, &Player::act_stand_to_fall},
        {PlayerState::GrappleToFall, &Player::act_grapple_to_fall},
        {PlayerState::Jump, &Player::act_jump},
        {PlayerState::Miss, &Player::act_miss},
        {PlayerState::Eaten, &Player::act_eaten},
        {PlayerState::Abducted, &Player::act_abducted},
        {PlayerState::Warp, &Player::act_warp},
        {PlayerState::Fall, &Player::act_fall},
        {PlayerState::Goal, &Player::act_goal},
        {PlayerState::Enter, &Player::act_enter},
        {PlayerState::Hover, &Player::act_hover},
        {PlayerState::Landing, &Player::act_landing},
        {PlayerState::Wakeup, &Player::act_wakeup},
    };
    return table;
}

// Replays the flight of act_jump in advance: move first, then change the vertical speed. Start
// height, drag and gravity must stay the same in both, or the marker parts from the real landing
// point. The ground speed stays constant.
Point Player::predictLanding(double x, double y, double jvx, double jvy, double jvz) {
    double px = x, py = y - 1, pz = -10;
    // A flight lasts a few hundred steps; the cap only guards against speeds that never land.
    for (int n = 0; n < 100000; ++n) {
        px += jvx;
        py += jvy;
        pz += jvz;
        const double k = std::min(JUMP_AIRDRAG_DELTA * n, JUMP_AIRDRAG_MAX);
        jvz += JUMP_GRAVITY - k * jvz;
        // Tested after the move, so the point returned is the first one below the starting height
        // of -10.
        if (pz > -10) break;
    }
    return {px, py};
}

// --- Helpers ---

Level& Player::level() const {
    Level* l = scene() ? scene()->level() : nullptr;
    if (!l) throw platform::Error::named("IllegalOperationError", "[Player] the rabbit is in no play with a level");
    return *l;
}

void Player::play(const char* soundId) const { LevelMedia::get().playSound(soundId); }

void Player::requestAutosave(const char* state) const {
    tell(GameEvent::AutosaveRequired{state ? state : GameProgressSaveData::STATE_NEUTRAL});
}

void Player::action(const char* label, int blend) const {
    if (controller_) controller_->action(label, blend);
}

void Player::setControllerRotation(double value) const {
    if (controller_) controller_->setRotation(value);
}

// Without a model the label is empty and matches no motion, so act_jump then leaves the motion
// alone.
std::string Player::currentLabel() const {
    return controller_ && controller_->usagi() ? controller_->usagi()->currentLabel() : std::string();
}

IActor& Player::addEffect(std::unique_ptr<IActor> effect, double x, double y, double z) {
    effect->setX(x);
    effect->setY(y);
    effect->setZ(z);
    // Ownership passes on here, so the position is set before and the returned reference is what
    // remains to use.
    return addObject(std::move(effect));
}

// Compares the count of switches, not the states: a jump that leads to another jump keeps the same
// state, yet the rest of the old step must not run.
bool Player::switched(const std::function<void()>& f) {
    const std::uint64_t before = stateSerial_;
    f();
    return stateSerial_ != before;
}

// The same condition under which changeCharacter refuses, so it can be asked before an item is
// taken.
bool Player::canWear(const std::string& modelName) const {
    // A media without models plays with no model at all; one that has them must have this one.
    return !controller_ || LevelMedia::get().getModel3D(modelName) != nullptr;
}

bool Player::changeCharacter(const std::string& modelName, bool withEffects) {
    // Fetched before the old model is touched, so a refusal leaves the rabbit as it was. With
    // neither an old nor a new model the change goes through and just the name is noted.
    std::shared_ptr<MotionController> next = LevelMedia::get().getModel3D(modelName);
    if (!next && controller_) {
        platform::Log::error("[Player] the model " + modelName + " is not loaded in the system group; the rabbit keeps " +
                             modelName_);
        return false;
    }
    if (controller_) {
        if (scene3d_ && controller_->model()) scene3d_->removeChild(controller_->model().get());
        controller_->dispose();
    }
    modelName_ = modelName;
    controller_ = std::move(next);
    if (controller_) {
        controller_->initialize();
        controller_->openEyes();
        if (scene()) controller_->setColor(PlayerColor::getColor(scene()->timeZone(), modelName));
        const double s = Terminal::contentScaleFactor;
        if (scene3d_ && controller_->model()) scene3d_->addChild(controller_->model());
        if (controller_->model()) {
            // At a content scale of 1 this is 2 * (714 / 480) = 2.975.
            controller_->model()->setScale(static_cast<float>(2 * (714 * s / 480)));
            // A model swapped in while the rabbit is hidden stays hidden.
            controller_->model()->setVisible(modelVisible_);
        }
        draw();
        // The new model starts in the waiting motion, so a caller that wants another motion must
        // ask for it after the change.
        controller_->action(MotionController::WAIT_L);
        controller_->setRotation(jumpAngle_);
    }
    if (withEffects && scene()) scene()->actorFactory().circleSmoke(*this, radius_, 10);
    return true;
}

// --- Actor ---

Rect Player::getXYBounds() const {
    Rect r{x_ - 30, y_ - 20, 60, 40};
    // While aiming, the box grows from 40 to 440 toward larger y, the side the tail is pulled to.
    if (playerState_ == PlayerState::Grapple) r.height += 400;
    return r;
}

void Player::initialize() {
    registerActor(ActorManager::PRIO_PLAYER);
    registerGraphic(ActorManager::LAYER_MAIN);
    scene3d_ = MasterViewport::scene3d;
    playerState_ = prevPlayerState_ = PlayerState::Enter;
    life_ = 3;
    missCount_ = 0;
    jumpAngle_ = 64;
    x_ = 0;
    y_ = 1280;
    z_ = -10;
    radius_ = 30;
    height_ = 100;
    // Follows the placing of the rabbit, so the first step sees no movement from an old position.
    normalizePosition();
    vx_ = vy_ = vz_ = slipX_ = slipY_ = 0;
    fallDelayCount_ = 0;
    respawn_.reset();
    paralizeCount_ = 0;
    jumpPowerRate_ = 1;
    isJumpAfterGoal_ = false;

    IPlayActorFactory& factory = scene()->actorFactory();
    // addObject owns the shadow and the guide; the rabbit keeps pointers to them. Both must exist
    // before a state is resumed or entered, since the state methods use them untested.
    shadow_ = &addObject(factory.newShadow(*this));
    guide_ = &dynamic_cast<Guide&>(addObject(std::make_unique<Guide>()));
    guide_->hide();

    // A saved record decides the start; without one the rabbit enters in its normal model, tied to
    // the level's first step, and the entry's first step waits for main.
    if (auto record = respawn_.takeRecord()) {
        respawn_.resume(*record);
    } else {
        landingStep_ = level().getBeginStep();
        changeCharacter(PlayerItems::MODEL_NORMAL, false);
        changePlayerState(PlayerState::Enter, false);
    }
}

void Player::main() {
    IRabbitGameBody* body = scene();
    if (!body) return;
    const GameBodyState bodyState = body->state();
    if (bodyState == GameBodyState::ApplyItem || bodyState == GameBodyState::ApplyItemFromMenu) {
        // The item cut scenes hold the rabbit still; its counter stands.
        show();
        return;
    }
    if (controller_) controller_->update();
    // Must precede the state's method: the goal line test and the guide's shift compare the new
    // position with this one.
    normalizePosition();
    if (state_) {
        // The state's method may replace state_ while it runs; the copy keeps the running callable
        // alive until it returns.
        State running = state_;
        running();
    }
    items_.tickIce();
    ++count_;
}

void Player::draw() {
    Actor::draw();
    if (!controller_ || !controller_->model()) return;
    const double s = Terminal::contentScaleFactor;
    auto& model = *controller_->model();
    model.setX(static_cast<float>(x_ * s));
    // The model has no separate height here: y and z are added into its depth axis, so rising and
    // moving toward smaller y look alike. At scale 1 with y 1280 and z -10 it is -325 * 1.5 -
    // 446.25 = -933.75.
    model.setZ(static_cast<float>(-(y_ + 15 + z_ - 960) * s * 1.5 - 300 * (714 * s / 480)));
}

void Player::scroll(double dx, double dy) {
    Actor::scroll(dx, dy);
    // The start position shifts along, so the scroll does not count as movement of the rabbit.
    preX_ -= dx;
    preY_ -= dy;
    items_.scroll(dx, dy);
}

void Player::dispose() {
    if (controller_) {
        // The model leaves the scene before its controller is disposed.
        if (scene3d_ && controller_->model()) scene3d_->removeChild(controller_->model().get());
        controller_->dispose();
        controller_.reset();
    }
    CylinderActor::dispose();
}

// --- State switching ---

void Player::changePlayerState(PlayerState next, bool execute) {
    // Looked up before anything changes, so an unknown state throws and leaves the rabbit in its
    // old one.
    auto it = works().find(next);
    if (it == works().end()) throw platform::Error(std::string("Unexpected player state : ") + playerStateName(next));
    prevPlayerState_ = playerState_;
    playerState_ = next;
    ++stateSerial_;
    // A switch shows the model and hides the guide. States that want it otherwise, such as a miss
    // or aiming, set it again in their own steps, which run after this.
    show();
    if (guide_) guide_->hide();
    const PlayerState prev = prevPlayerState_;
    if (next == PlayerState::Stand) {
        // Back from a miss without an item the rabbit shakes its head. After a landing no motion
        // is started, so the landing motion can run on.
        if ((prev == PlayerState::Miss || prev == PlayerState::Eaten) && !items_.item()) {
            action(MotionController::SHAKEHEAD);
        } else if (prev != PlayerState::Landing) {
            action(MotionController::WAIT_L);
        }
    } else if (next == PlayerState::Grapple) {
        action(MotionController::READY, 10);
    } else if (next == PlayerState::Jump) {
        // A jump out of a jump is a bounce and gets the long motion, or the water one with the
        // skim item; a jump from another state gets the short one.
        if (prev == PlayerState::Jump) {
            action(items_.item() == StepData::ITEM_SKIM ? MotionController::JUMP_WATER : MotionController::JUMPUP_L);
        } else {
            action(MotionController::JUMPUP_S);
        }
    } else if (next == PlayerState::Enter) {
        action(MotionController::RUN_QUADRUPED_L);
    } else if (next == PlayerState::Hover || next == PlayerState::Fall || next == PlayerState::Abducted) {
        action(MotionController::PANIC);
    } else if (next == PlayerState::Landing) {
        // Other origins, such as a hover, keep the motion they are in.
        if (prev == PlayerState::Jump || prev == PlayerState::Warp) {
            action(MotionController::LANDING);
        } else if (prev == PlayerState::Grapple) {
            action(MotionController::WAIT_L);
        }
    } else if (next == PlayerState::Warp) {
        action(MotionController::JUMPUP_S);
    }
    Work work = it->second;
    // With execute the new state's first step runs inside this call, so speeds and position must
    // be set beforehand, and the caller should expect yet another state afterwards.
    changeState([this, work] { (this->*work)(); }, execute);
}

void Player::startFallIfStanding() {
    // A rabbit waking up on a step that is gone falls like a standing one instead of waiting
    // for a wake-up that can never end.
    if (playerState_ == PlayerState::Stand || playerState_ == PlayerState::Wakeup) {
        // Cleared before the switch, because the first step of the fall delay runs within it and
        // tests for 0.
        fallDelayCount_ = 0;
        changePlayerState(PlayerState::StandToFall);
    } else if (playerState_ == PlayerState::Grapple) {
        fallDelayCount_ = 0;
        changePlayerState(PlayerState::GrappleToFall);
    }
}

// --- Standing and aiming ---

void Player::standWork(bool inFallDelay) {
    IRabbitGameBody& body = *scene();
    if (count_ == 0) vz_ = 0;
    const TouchInput& input = body.input();
    // Aiming starts when the body is ready for it and the touch is down closer than
    // MIN_TAIL_DISTANCE to the rabbit.
    if (body.state() == GameBodyState::GrappleStandby && input.down() &&
        MathEx::distance(input.touch().x, input.touch().y, x_, y_) < MIN_TAIL_DISTANCE) {
        play("SE_PLAYER_GRAPPLE");
        respawn_.endBlink();
        graphic().setVisible(true);
        // During a fall delay aiming goes on as GrappleToFall, so taking hold of the rabbit does
        // not stop the fall.
        changePlayerState(inFallDelay ? PlayerState::GrappleToFall : PlayerState::Grapple, false);
        body.changeState(GameBodyState::Grapple);
        return;
    }
    // The step may drop or bounce the rabbit; the rest of this step would then act for a state
    // already left.
    if (switched([this] {
            traceLandingStep();
            applyStepGimmick();
        })) {
        return;
    }
    if (landingStep_) {
        const bool dizzy = landingStep_->behavior().dizzily();
        const std::optional<std::string>& item = items_.item();
        // The skim item, or another item on a dizzying step, keeps the rabbit from falling asleep
        // or dizzy.
        const bool exempt = item == StepData::ITEM_SKIM || (item && dizzy);
        // For a rabbit that can doze off, wait motions stop NUM_FRAMES_WAIT_MAX_LENGTH before that
        // moment, so none is still running when the sleep motion starts.
        if (count_ > 0 && count_ % NUM_FRAMES_WAIT_INTERVAL == 0 &&
            (exempt || count_ < NUM_FRAMES_FALL_ASLEEP - NUM_FRAMES_WAIT_MAX_LENGTH)) {
            if (controller_) controller_->playWaitMotion();
        }
        if (!exempt && dizzy && !item) {
            if (count_ == NUM_FRAMES_FALL_ASLEEP) {
                action(MotionController::WAIT_DIZZY_S);
                if (controller_) controller_->dizzyEyes();
            }
            // The rabbit counts as asleep once the motion of getting dizzy has ended, not when it
            // begins.
            if (count_ == NUM_FRAMES_FALL_ASLEEP + MotionController::WAIT_DIZZY_S_LENGTH) slept_ = true;
        } else if (!exempt && !dizzy) {
            if (count_ == NUM_FRAMES_FALL_ASLEEP) {
                action(MotionController::WAIT_SLEEP_S);
                if (controller_) controller_->closeEyes();
            }
            if (count_ == NUM_FRAMES_FALL_ASLEEP + MotionController::WAIT_SLEEP_S_LENGTH) slept_ = true;
            const int phase = count_ % SLEEP_EFFECT_CYCLE;
            // Marks come at phases 0, 1 and 2 times the interval of a cycle. The upper limit keeps
            // the index within the three names and leaves the rest of the cycle empty.
            if (slept_ && phase % SLEEP_EFFECT_INTERVAL == 0 && phase <= 2 * SLEEP_EFFECT_INTERVAL) {
                static constexpr const char* MARKS[] = {"sleep1", "sleep2", "sleep3"};
                const double theta = (jumpAngle_ + SLEEP_EFFECT_EMITTER_ANGLE) * MathEx::PI / 180;
                addEffect(body.actorFactory().newReelCommonEffect(MARKS[phase / SLEEP_EFFECT_INTERVAL]),
                          x_ + std::cos(theta) * SLEEP_EFFECT_EMITTER_DISTANCE,
                          y_ + std::sin(theta) * SLEEP_EFFECT_EMITTER_DISTANCE, -30);
            }
        }
    }
    blink(true);
    pushedByGhosts();
    standingOverGoalLine();
}

// Turns the touch into a tail position, and the tail into a launch speed in the opposite
// direction. The same speed feeds both the guide and the release, so the rabbit flies as shown.
void Player::grappleWork(bool inFallDelay) {
    IRabbitGameBody& body = *scene();
    if (count_ == 0) vz_ = 0;
    const TouchInput& input = body.input();
    const double tx = input.touch().x;
    const double ty = input.touch().y;
    double facing = groundAngle(x_, y_, tx, ty);
    double p = groundDistance(x_, y_, tx, ty);
    const double delta = MathEx::deltaAngle(64, facing);
    // Outside the allowed cone around straight back (64 of 256) the direction is pinned to the
    // nearer edge, and just the sideways distance counts as pull. The touch lies on that side, so
    // the pull is not negative.
    if (delta < -DIRECTION_RANGE) {
        facing = 64 + DIRECTION_RANGE;
        p = x_ - tx;
    } else if (delta > DIRECTION_RANGE) {
        facing = 64 - DIRECTION_RANGE;
        p = tx - x_;
    }
    p = std::min(p, MAX_TAIL_DISTANCE);
    jumpAngle_ = facing;
    const double tailX = x_ + MathEx::vx(facing, p);
    // The pull is measured on the ground plane, where y counts more; dividing by COMP brings it
    // back to plain y.
    const double tailY = y_ + MathEx::vy(facing, p) / COMP;
    const double jvx = (x_ - tailX) / JUMP_SPEED_DIV * jumpPowerRate_;
    const double jvy = (y_ - tailY) / JUMP_SPEED_DIV * jumpPowerRate_;
    const double d = groundDistance(tailX, tailY, x_, y_);
    // A pull of 90 gives -90 / 18 - 10 = -15, unless JUMP_POWER caps it. Even the shortest pull
    // starts from -10, before the jump rate scales it.
    const double jvz = std::max(-d / 18 - 10, -JUMP_POWER) * jumpPowerRate_;
    setControllerRotation(facing);
    // In a fall delay the panic motion stays on instead of the pulling pose.
    if (!inFallDelay && controller_) controller_->grapple(p / MAX_TAIL_DISTANCE);

    const double s = MathEx::distance(tailX, tailY, x_, y_);
    if (s >= MIN_TAIL_DISTANCE) {
        const double dir = MathEx::angle(0, 0, jvx, jvy);
        if (items_.item() == StepData::ITEM_BALLOON) {
            // A balloon flight has no predicted landing, so the marker lies 1100 ahead in the
            // launch direction.
            guide_->setX(x_ + MathEx::vx(dir, 1100));
            guide_->setY(y_ + MathEx::vy(dir, 1100));
        } else {
            const Point end = predictLanding(x_, y_, jvx, jvy, jvz);
            guide_->setX(end.x);
            guide_->setY(end.y);
        }
        guide_->setZ(-10);
        // Comes after the marker is placed, since the guide measures the line to its own position.
        guide_->show(x_, y_, dir);
    } else {
        guide_->hide();
    }
    blink(false);

    if (!input.down()) {
        // A release closer than MIN_TAIL_DISTANCE takes the aim back. In a fall delay the rabbit
        // returns to falling, not to standing.
        if (s < MIN_TAIL_DISTANCE) {
            body.changeState(GameBodyState::Neutral);
            changePlayerState(inFallDelay ? PlayerState::StandToFall : PlayerState::Stand, false);
            return;
        }
        // Jumps before the step carries the rabbit on, so the launch matches the guide just shown.
        releaseJump(jvx, jvy, jvz);
        return;
    }
    if (switched([this] {
            traceLandingStep();
            applyStepGimmick();
        })) {
        return;
    }
    standingOverGoalLine();
}

void Player::releaseJump(double jvx, double jvy, double jvz) {
    // Smoke and ring come first, while z_ still holds the height of the place being left.
    addJumpSmoke();
    addShockWave(0.7);
    items_.onTakeOff(landingStep_);
    vx_ = jvx;
    vy_ = jvy;
    vz_ = jvz;
    play("SE_PLAYER_JUMP");
    // The start height predictLanding assumes. It and the speeds must be set before the switch
    // below, which runs the first flight step at once.
    z_ = -10;
    scene()->changeState(GameBodyState::Jump);
    changePlayerState(PlayerState::Jump);
}

// --- Carried and the step's gimmick ---

void Player::traceLandingStep() {
    Level& lv = level();
    if (!landingStep_) {
        StepData* s = lv.getUnderStep(*this);
        // With no step of its own, a rabbit that is below the top of a landable step is handed to
        // that step.
        if (s && z_ > s->top() && s->behavior().isLandable()) slipIntoAnotherStep(*s);
        return;
    }
    if (lv.lock) return;
    StepData& s = *landingStep_;
    // Carries the rabbit by as much as its step moved in this step; a locked level skips this.
    x_ += s.x - s.preX;
    y_ += s.y - s.preY;
    // Small gaps keep the order: the rabbit 0.2 above the step's top, its shadow 0.1 above it.
    z_ = s.top() - 0.2;
    shadow_->setZ(s.top() - 0.1);
}

void Player::applyStepGimmick() {
    Level& lv = level();
    if (!landingStep_) {
        if (items_.hasIce()) {
            // On ice the rabbit slides over the water and slows by a factor of 1.02 a step, so a
            // slide of 5.1 becomes 5. vx_ and vy_ follow, and a later fall goes on with them.
            x_ += slipX_;
            y_ += slipY_;
            slipX_ /= 1.02;
            slipY_ /= 1.02;
            vx_ = slipX_;
            vy_ = slipY_;
            if (StepData* s = lv.getUnderStep(*this)) {
                const double o = s->intersectActor(*this);
                if (o != 0) {
                    // The angle points at the step's centre, so subtracting moves the rabbit away
                    // from it by the overlap: steps are obstacles to the ice.
                    const double a = groundAngle(x_, y_, s->x, s->y);
                    x_ -= MathEx::vx(a, o);
                    y_ -= MathEx::vy(a, o) / COMP;
                }
            }
        } else {
            StepData* s = lv.getUnderStep(*this);
            if (s && s->behavior().isLandable()) {
                s->behavior().onPlayerLanding(*this);
                return;
            }
            // The first step of a state is spared, so a rabbit that has just arrived does not fall
            // at once.
            if (count_ > 0) startFallIfStanding();
        }
    } else {
        StepData& s = *landingStep_;
        items_.thawUnderStandingRabbit(s);
        if (count_ > 0 && (!s.containsActor(*this) || !s.behavior().isLandable())) {
            // Told while the rabbit is still tied to the step; letting go comes after.
            s.behavior().onPlayerSlippingOut(*this);
            awayFromLandingStep();
        } else {
            s.behavior().onLandedPlayerUpdate(*this);
        }
    }
    // The marker and dots were placed before the rabbit was carried or pushed, so they follow by
    // the same movement.
    guide_->scroll(preX_ - x_, preY_ - y_);
    guide_->scrollTrajectory(preX_ - x_, preY_ - y_);
}

void Player::slipIntoAnotherStep(StepData& step) {
    if (step.ghost) return;
    IStepBehavior& b = step.behavior();
    if (z_ >= step.top()) {
        // z_ - vz_ is the height before this step. With a top of -10 and z_ at -8, a speed of 4
        // means it came from -12, above the top: a landing. A speed of 1 means -9, already below
        // it: a collision with the side.
        if (z_ - vz_ < step.top()) {
            b.onPlayerLanding(*this);
        } else {
            b.onPlayerCollision(*this);
        }
    } else {
        b.duringPlayerAbove(*this);
    }
}

void Player::blink(bool withRespawnBlink) {
    bool blinking = false;
    if (withRespawnBlink && respawn_.blinkStep()) blinking = true;
    if (items_.iceBlinks()) blinking = true;
    if (blinking) {
        // Flips once a step, with the model following the picture's flag.
        graphic().setVisible(!graphic().visible());
        if (graphic().visible()) {
            show();
        } else {
            hide();
        }
    } else {
        // Blinking can stop on a hidden step, so both are shown again here.
        graphic().setVisible(true);
        show();
    }
}

void Player::pushedByGhosts() {
    for (StepData* s : level().getGhostTouchingSteps(*this)) s->behavior().duringPlayerTouchGhost(*this);
}

// --- Flight ---

void Player::act_jump() {
    IRabbitGameBody& body = *scene();
    Level& lv = level();
    if (count_ == 0) {
        // The hook runs while the rabbit is still tied to the step, before it is let go.
        if (landingStep_) landingStep_->behavior().onPlayerJumping(*this);
        awayFromLandingStep();
        auto& status = body.currentLevelStatus();
        // Each take-off swaps red and blue in the level's status; another value stays as it is.
        if (status.is_object() && status.contains("colorSwitch_color")) {
            if (status["colorSwitch_color"] == "red") {
                status["colorSwitch_color"] = "blue";
            } else if (status["colorSwitch_color"] == "blue") {
                status["colorSwitch_color"] = "red";
            }
        }
        items_.beginFlight();
    }
    blink(false);
    // While held, the rabbit skips movement and the goal, step and water tests, but count_ runs
    // on, so the drag afterwards is that of a longer flight.
    if (paralizeCount_ > 0) {
        --paralizeCount_;
        return;
    }
    if (items_.isFloating()) {
        items_.floatStep();
    } else {
        x_ += vx_;
        y_ += vy_;
        z_ += vz_;
        // The drag share grows with flight time up to its maximum and slows the vertical speed
        // alone; predictLanding relies on the same order.
        const double k = std::min(JUMP_AIRDRAG_DELTA * count_, JUMP_AIRDRAG_MAX);
        vz_ += JUMP_GRAVITY - k * vz_;
        const std::string label = currentLabel();
        // Changes between the rising and falling motions when the speed's sign turns. Testing the
        // label keeps the motion from restarting each step and leaves others, such as the pestle
        // one, alone.
        if (vz_ < 0 && (label == MotionController::JUMPDOWN_L || label == MotionController::JUMPDOWN_S)) {
            action(MotionController::JUMPUP_S, 10);
        } else if (vz_ > 0 && (label == MotionController::JUMPUP_L || label == MotionController::JUMPUP_S)) {
            action(MotionController::JUMPDOWN_S, 10);
        }
        guide_->showOnlyMarker();
    }

    if (GoalData* goal = lv.getGoal(); goal && y_ <= goal->y) {
        // The event goes out on the step that crosses the line, not on later ones beyond it.
        if (preY_ > goal->y) overGoalLine();
        // Floating over the line ends the float; the rabbit keeps its ground speed.
        if (items_.isFloating()) items_.landFromFloat(vx_, vy_);
        if (z_ >= goal->top()) {
            // Coming down just past the line gives one further jump; isJumpAfterGoal_ makes the
            // next touchdown the goal itself.
            if (!isJumpAfterGoal_ && y_ >= goal->y - GoalData::ONE_MORE_JUMP_BORDER) {
                oneMoreJump();
            } else {
                z_ = goal->top();
                vz_ = 0;
                changePlayerState(PlayerState::Goal);
            }
            return;
        }
    }

    if (StepData* s = lv.getUnderStep(*this)) {
        // The larger value is the lower one, so the shadow lies on the step's top, or with the
        // rabbit once it is below that.
        shadow_->setZ(std::max(z_, s->top()) - 1);
        if (z_ >= s->top()) {
            if (z_ - vz_ < s->top()) {
                s->behavior().onPlayerLanding(*this);
            } else {
                // Before a collision the rabbit is lifted to the step's own z, so it is not
                // handled from deeper down.
                if (z_ > s->z) z_ = s->z;
                s->behavior().onPlayerCollision(*this);
            }
            return;
        }
        s->behavior().duringPlayerAbove(*this);
    } else {
        shadow_->setZ(-1);
    }

    // Height 0 is the water: an item may catch the rabbit there, otherwise it is a miss.
    if (z_ >= 0) {
        if (!items_.catchOnWater()) changePlayerState(PlayerState::Miss);
        return;
    }
    pushedByGhosts();
}

// --- Landing, hover, fall delay, fall ---

void Player::act_landing() {
    IRabbitGameBody& body = *scene();
    // Remembered because the hooks below can switch the state.
    const std::uint64_t serial = stateSerial_;
    if (landingStep_) {
        StepData& s = *landingStep_;
        IStepBehavior& b = s.behavior();
        if (b.hasLandingEffect()) {
            b.addLandingEffect(*this);
        } else {
            // The puffs part to both sides and take twice the carrying speed along: a step moving
            // by 3 without a slide gives 6, so they move at -1 and 13.
            const double mx = 2 * (s.x - s.preX + slipX_);
            const double my = 2 * (s.y - s.preY + slipY_);
            addSmoke(-7 + mx, my);
            addSmoke(7 + mx, my);
        }
        z_ = s.top();
        items_.applyLandingRules(s);
        // An item already used is settled on a respawnable step, not on others.
        if (s.isRespawnable()) items_.fixSpentIfAble();
        b.onPlayerStand(*this);
    } else {
        // Without a step the rabbit stands on the water itself, at height 0.
        z_ = 0;
        addSmoke(-7 + slipX_, slipY_);
        addSmoke(7 + slipX_, slipY_);
        body.changeState(GameBodyState::Neutral);
    }
    normalizePosition();
    // A stand hook that sent the rabbit elsewhere (a bounce, a trap) keeps its say.
    if (stateSerial_ == serial) changePlayerState(PlayerState::Stand);
}

void Player::act_hover() {
    traceLandingStep();
    if (!landingStep_) {
        changePlayerState(PlayerState::StandToFall);
        return;
    }
    StepData& s = *landingStep_;
    // Creeps one ground unit a step toward the step's centre, away from the rim, until the hover
    // ends in a landing.
    const double a = groundAngle(x_, y_, s.x, s.y);
    x_ += MathEx::vx(a, 1);
    y_ += MathEx::vy(a, 1) / COMP;
    if (count_ == 0) play("SE_ACTION_HOVER");
    if (count_ == HOVER_LENGTH) changePlayerState(PlayerState::Landing);
}

// Has its own counter because the rabbit can change between standing and aiming during the delay;
// a state counter would begin anew and prolong it.
void Player::fallDelayWork(bool grappling) {
    if (fallDelayCount_ == 0) {
        play("SE_ACTION_HOVER");
        action(MotionController::PANIC);
    }
    awayFromLandingStep();
    x_ += vx_;
    y_ += vy_;
    z_ += vz_;
    vz_ += FALL_GRAVITY;
    StepData* s = level().getUnderStep(*this);
    bool done = false;
    // A rabbit that slipped off its item cloud finds no step either and falls like any other.
    if (!s && !items_.hasIce()) {
        // Until the delay is over the rabbit sinks but can still be aimed and released.
        if (fallDelayCount_ > FALL_DELAY_MAX) {
            changePlayerState(PlayerState::Fall);
            done = true;
        }
    } else if (!s) {
        z_ = 0;
        changePlayerState(PlayerState::Landing);
        done = true;
    } else if (fallDelayCount_ > 0) {
        awayFromLandingStep();
        slipIntoAnotherStep(*s);
        done = true;
    }
    ++fallDelayCount_;
    // The state may have changed above, so the standing or aiming work is skipped.
    if (done) return;
    if (grappling) {
        grappleWork(true);
    } else {
        standWork(true);
    }
}

void Player::act_fall() {
    if (count_ == 0) {
        // The vertical speed starts anew, while the ground speed is kept and carries the rabbit
        // on.
        vz_ = 0;
        action(MotionController::PANIC);
        awayFromLandingStep();
        guide_->hide();
        scene()->changeState(GameBodyState::Jump);
    }
    x_ += vx_;
    y_ += vy_;
    z_ += vz_;
    vz_ += FALL_GRAVITY;
    if (StepData* s = level().getUnderStep(*this)) {
        // A step met on the way down may catch the rabbit; if it does not switch the state, the
        // fall goes on.
        if (switched([this, s] { slipIntoAnotherStep(*s); })) return;
    }
    if (count_ == FALL_LENGTH) {
        guide_->hide();
        // At the end of the fall a cloud item is used in place of a miss.
        if (items_.item() == StepData::ITEM_CLOUD) {
            items_.useCloud();
        } else {
            changePlayerState(PlayerState::Miss);
        }
        return;
    }
    shadow_->setZ(-1);
}

// --- Misses ---

void Player::act_miss() {
    IRabbitGameBody& body = *scene();
    if (count_ == 0) {
        requestAutosave(GameProgressSaveData::STATE_MISS);
        --life_;
        ++missCount_;
        body.miss();
        play("SE_ACTION_FALL");
        graphic().setVisible(false);
        shadow_->graphic().setVisible(false);
        if (items_.item() == StepData::ITEM_BALLOON) changeCharacter(PlayerItems::MODEL_BALLOON, false);
        // Needed here because the switch into this state has shown the model.
        hide();
        body.addWaterDrop(x_, y_, 90, 60);
        addEffect(body.actorFactory().newWaterImpact(), x_, y_, 0);
        body.actorFactory().splashParticles(*this, 20, 0, 1.5, 6, 14);
    }
    if (count_ < 40) {
        // Two rings, each over 20 steps. The first grows from 0 to 45.6 at count 19; the second
        // starts at 2.5 * 5 - 2 = 10.5 and reaches 56.1 at count 39.
        const double r = 2.5 * (count_ % 20 + 5 * (count_ / 20)) - 0.1 * count_;
        body.addWaterDip(x_, y_, 3 * r, 2 * r, true);
    }
    // Without lives the rabbit stays here. As the count is tested with >=, lives given back later
    // bring the respawn on the next step.
    if (count_ >= MISS_RESPAWN_COUNT && life_ > 0) respawn_.respawn();
}

void Player::act_eaten() {
    IRabbitGameBody& body = *scene();
    if (count_ == 0) {
        requestAutosave(GameProgressSaveData::STATE_MISS_BY_EATEN);
        --life_;
        ++missCount_;
        body.miss();
        graphic().setVisible(false);
        shadow_->graphic().setVisible(false);
        if (items_.item() == StepData::ITEM_BALLOON) changeCharacter(PlayerItems::MODEL_BALLOON, false);
        awayFromLandingStep();
    }
    // Repeated each step, so the model stays hidden even if something showed it in between.
    hide();
    if (count_ >= MISS_RESPAWN_COUNT && life_ > 0) respawn_.respawn();
}

void Player::act_abducted() {
    if (count_ == 0) vx_ = vy_ = vz_ = 0;
    // This state does not move the rabbit; once it has been brought below the water level, it is a
    // miss.
    if (z_ > 0) changePlayerState(PlayerState::Miss);
}

// --- Warp, goal, entry, waking ---

void Player::act_warp() {
    IRabbitGameBody& body = *scene();
    IPlayActorFactory& factory = body.actorFactory();
    if (count_ == 0) {
        addJumpSmoke();
        addShockWave(1.8);
        addStarParticle(-12, -6);
        addStarParticle(12, -6);
        addStarParticle(-6, -12);
        addStarParticle(6, -12);
        vx_ = vy_ = vz_ = 0;
    }
    if (count_ >= 3) {
        x_ += vx_;
        y_ += vy_;
        if (count_ < 40) {
            // Counts 3 to 39 lift the rabbit by 37 * 30 = 1110.
            z_ -= 30;
            if (count_ % 4 == 0) {
                const double r1 = MathEx::random(), r2 = MathEx::random(), r3 = MathEx::random(), r4 = MathEx::random();
                // The puff gets the height folded into its y and a z of 0. Its vertical speed lies
                // between -6.2 and -2.2 at count 4 and between 0.2 and 4.2 at count 36, so later
                // puffs drift down.
                addEffect(factory.newWarpParticle(-vx_ + r3 - 0.5, -4 * r4 - 3 + count_ / 5.0), x_ + (r1 - 0.5) * 60,
                          y_ + z_ + (r2 - 0.5) * 30, 0);
            }
        }
    }
    if (count_ >= 80 && MathEx::distance(x_, y_, 0, 1280 - PADDING_BOTTOM) <= 10) {
        // A hidden model marks that the rabbit has not reappeared yet; show sets the flag, so this
        // block runs once and the descent continues below.
        if (!modelVisible_) {
            show();
            action(MotionController::JUMPDOWN_L);
            awayFromLandingStep();
            landingStep_ = level().getUnderStep(*this);
        }
        z_ += 30;
    }
}

void Player::act_goal() {
    IRabbitGameBody& body = *scene();
    if (count_ == 0) {
        requestAutosave(GameProgressSaveData::STATE_GOAL);
        body.changeState(GameBodyState::Clear);
        respawn_.endBlink();
        graphic().setVisible(true);
        show();
        // The change of model starts the waiting motion, so the goal motion is asked for after it.
        if (items_.item()) {
            play("SE_ACTION_CHANGE_OVER");
            changeCharacter(PlayerItems::MODEL_NORMAL, true);
        }
        action(MotionController::GOAL_LANDING);
        vx_ = vy_ = vz_ = 0;
        play("SE_FOOTSTEPS_NORMAL");
    }
    // The rabbit stays in place until the goal motion has ended, then walks off toward smaller y.
    if (count_ == GOAL_MOTION_LENGTH) vy_ = -ENTER_SPEED;
    y_ += vy_;
}

void Player::act_enter() {
    vy_ = -ENTER_SPEED;
    y_ += vy_;
}

void Player::act_wakeup() {
    if (count_ == 0) {
        slept_ = false;
        const bool dizzy = !items_.item() && landingStep_ && landingStep_->behavior().dizzily();
        action(dizzy ? MotionController::WAIT_DIZZY_E : MotionController::WAIT_SLEEP_E);
        if (controller_) controller_->openEyes();
    }
    traceLandingStep();
    // Being carried can already have handed the rabbit to another state.
    if (playerState_ != PlayerState::Wakeup) return;
    applyStepGimmick();
}

// --- Goal line ---

bool Player::standingOverGoalLine() {
    GoalData* goal = level().getGoal();
    // Catches a rabbit carried or pushed over the line while standing or aiming. After the final
    // jump has begun it does nothing.
    if (isJumpAfterGoal_ || !goal || y_ > goal->y) return false;
    overGoalLine();
    oneMoreJump();
    return true;
}

void Player::overGoalLine() {
    tell(GameEvent::OverGoal{x_, y_, z_});
}

void Player::oneMoreJump() {
    GoalData* goal = level().getGoal();
    // Just above the goal's top, so the touchdown test does not succeed again before the jump has
    // risen.
    z_ = (goal ? goal->top() : -10) - 0.1;
    vz_ = -GOAL_JUMP_POWER;
    vy_ = -GOAL_JUMP_POWER;
    vx_ = 0;
    setControllerRotation(64);
    action(MotionController::JUMPUP_S);
    play("SE_PLAYER_JUMP");
    isJumpAfterGoal_ = true;
    changePlayerState(PlayerState::Jump, false);
}

// --- Respawn ---

void Player::awayFromLandingStep() {
    if (!landingStep_) return;
    StepData* s = landingStep_;
    // Cleared before the hook, so a hook that leads back here finds no step and returns.
    landingStep_ = nullptr;
    s->behavior().onPlayerAway(*this);
    // Left without a jump (pushed off, a respawn, a cloud made anew): the cloud goes with it.
    if (items_.isCloud(s)) items_.burstCloud();
}

void Player::normalizePosition() {
    preX_ = x_;
    preY_ = y_;
}

// --- Operations for the steps, the body and the screen ---

void Player::rotateDelta(double value) {
    jumpAngle_ += value;
    setControllerRotation(jumpAngle_);
}

void Player::addJumpSmoke() { addEffect(scene()->actorFactory().newJumpSmoke(), x_, y_, z_); }

void Player::addShockWave(double scale) { addEffect(scene()->actorFactory().newShockWave(scale), x_, y_, z_); }

void Player::addStarParticle(double vx, double vy) {
    addEffect(scene()->actorFactory().newStarParticle(vx, vy), x_, y_, z_);
}

void Player::addSmoke(double vx, double vy) { addEffect(scene()->actorFactory().newSmoke(vx, vy), x_, y_, z_); }

void Player::paralizeInAir(int steps) {
    // act_jump counts this down, one for each flight step it holds the rabbit.
    paralizeCount_ = steps;
    action(MotionController::PESTLE);
}

void Player::show() {
    // Noted even without a model, so that changeCharacter can give the next one the same
    // visibility.
    modelVisible_ = true;
    if (controller_ && controller_->model()) controller_->model()->setVisible(true);
}

void Player::hide() {
    modelVisible_ = false;
    if (controller_ && controller_->model()) controller_->model()->setVisible(false);
}

bool Player::isSafe() const { return landingStep_ && landingStep_->behavior().isRespawnable(); }

}  // namespace rabbit
