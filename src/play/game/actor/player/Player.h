// Player: the rabbit of a play, the one actor the user steers: pulled back and let go like a
// slingshot, it flies under gravity with a growing air drag and comes down on a step, in the
// water or beyond the goal line. Its 2D graphic holds no picture (it is the rabbit's place in the
// depth sort and the phase of its blinking); the user sees its 3D model, driven by a model
// controller. It owns its shadow and its aiming guide.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/GameProgressSaveData.h"
#include "game/GameEvent.h"
#include "game/IRabbitGameBody.h"
#include "game/actor/CylinderActor.h"
#include "game/actor/player/IPlayer.h"
#include "game/actor/player/PlayerItems.h"
#include "game/actor/player/PlayerRespawn.h"

namespace platform {
class Scene3D;
}

namespace rabbit {

class Guide;
class IStepView;
class Level;
class MotionController;

class Player : public CylinderActor, public IPlayer {
public:
    static constexpr double JUMP_SPEED_DIV = 20;
    static constexpr double JUMP_POWER = 24;
    static constexpr double JUMP_GRAVITY = 0.8;
    static constexpr double JUMP_AIRDRAG_DELTA = 0.0005;
    static constexpr double JUMP_AIRDRAG_MAX = 0.05;
    static constexpr double GOAL_JUMP_POWER = 8;
    static constexpr double MIN_TAIL_DISTANCE = 80;
    static constexpr double MAX_TAIL_DISTANCE = 340;
    static constexpr double DIRECTION_RANGE = 52;
    static constexpr int FALL_DELAY_MAX = 30;
    static constexpr int SLEEP_EFFECT_CYCLE = 165;
    static constexpr int SLEEP_EFFECT_INTERVAL = 15;
    static constexpr double SLEEP_EFFECT_EMITTER_ANGLE = -150;
    static constexpr double SLEEP_EFFECT_EMITTER_DISTANCE = 50;
    static constexpr double PADDING_BOTTOM = 320;
    static constexpr int NUM_FRAMES_FALL_ASLEEP = 1800;
    static constexpr int NUM_FRAMES_WAIT_INTERVAL = 420;
    static constexpr int NUM_FRAMES_WAIT_MAX_LENGTH = 190;
    static constexpr int PLAYER_ENTER_NUM_FRAMES = 93;
    // Steps of the two goal labels (69 + 173) before the rabbit runs off.
    static constexpr int GOAL_MOTION_LENGTH = 242;
    // Steps of the hover, the fall and the wait after a miss.
    static constexpr int HOVER_LENGTH = 30;
    static constexpr int FALL_LENGTH = 30;
    static constexpr int MISS_RESPAWN_COUNT = 80;
    // Sinking speed gained per step in the fall delay and the fall.
    static constexpr double FALL_GRAVITY = 0.08;
    // The entry run's speed up the screen.
    static constexpr double ENTER_SPEED = 320.0 / 93;

    // With a suspended-play record the rabbit restores itself from it when it is added.
    explicit Player(const GameProgressSaveData* gameProgress = nullptr);
    ~Player() override;

    // The guide's end point for an aim with these jump speeds: where the simulated flight, from
    // (x, y - 1, -10), first comes below z -10 again.
    static Point predictLanding(double x, double y, double jvx, double jvy, double jvz);

    // Actor.
    double getZCriterion() const override { return z_ - 30; }
    Rect getXYBounds() const override;
    void initialize() override;
    void main() override;
    void draw() override;
    void scroll(double dx, double dy) override;
    void dispose() override;

    // IPlayer.
    double vx() const override { return vx_; }
    void setVx(double v) override { vx_ = v; }
    double vy() const override { return vy_; }
    void setVy(double v) override { vy_ = v; }
    double vz() const override { return vz_; }
    void setVz(double v) override { vz_ = v; }
    std::optional<std::string> item() const override { return items_.item(); }
    bool isItemFromMenu() const override { return items_.isFromMenu(); }
    void landOn(StepData& step) override { landingStep_ = &step; }
    void changePlayerState(PlayerState state, bool execute = true) override;
    PlayerState getPlayerState() const override { return playerState_; }
    void startFallIfStanding() override;
    void updateRespawnPoint(StepData& step) override { respawn_.updatePoint(step); }
    void setJumpRate(double rate = 1) override { jumpPowerRate_ = rate; }
    void rotateDelta(double value) override;
    void addJumpSmoke() override;
    void addShockWave(double scale) override;
    void setFloatTapCount(int taps) override { items_.setFloatTapCount(taps); }
    void addStarParticle(double vx, double vy) override;
    void spendItemTemp() override { items_.spendTemp(); }
    void paralizeInAir(int steps) override;
    void cancelFloat() override { items_.cancelFloat(); }
    StepData* getLandingStep() const override { return landingStep_; }
    void show() override;
    void hide() override;
    bool isSafe() const override;
    void addSmoke(double vx, double vy) override;
    int life() const override { return life_; }
    void setLife(int lives) override { life_ = lives; }
    int missCount() const override { return missCount_; }
    double preX() const override { return preX_; }
    double preY() const override { return preY_; }
    void normalizePosition() override;
    bool slept() const override { return slept_; }
    std::int32_t getRespawnStepUniqueId() const override { return respawn_.stepUniqueId(); }
    std::optional<Point> getRespawnPoint() const override { return respawn_.point(); }
    const PlayerRespawnStatus& respawnStatus() const override { return respawn_.status(); }
    std::optional<std::string> getTempSpentItem() const override { return items_.tempSpent(); }
    bool isDefreezing() const override { return items_.isDefreezing(); }
    bool purchaseItem(const std::string& item, bool usedFromMenu = true) override {
        return items_.purchase(item, usedFromMenu);
    }
    void cancelItem() override { items_.cancel(); }
    void startLandingFromFloating(double vx = 0, double vy = 0) override { items_.landFromFloat(vx, vy); }
    bool isFloating() const override { return items_.isFloating(); }
    bool isOnCloud() const override { return items_.cloudView() != nullptr; }
    double getIceTimeLeftOnRate() const override { return items_.iceTimeLeftRate(); }

    // The warp's own flight (the state "warp").
    void act_warp();

    PlayerState prevPlayerState() const { return prevPlayerState_; }
    double jumpAngle() const { return jumpAngle_; }
    double jumpPowerRate() const { return jumpPowerRate_; }
    int fallDelayCount() const { return fallDelayCount_; }
    bool isJumpAfterGoal() const { return isJumpAfterGoal_; }
    bool modelVisible() const { return modelVisible_; }
    Guide& guide() const { return *guide_; }
    IActor& shadow() const { return *shadow_; }
    const std::shared_ptr<MotionController>& controller() const { return controller_; }
    // The model now put on ("" before the first).
    const std::string& modelName() const { return modelName_; }
    int paralizeCount() const { return paralizeCount_; }
    // The item rules and the respawn of this rabbit.
    const PlayerItems& items() const { return items_; }
    const PlayerRespawn& respawn() const { return respawn_; }

private:
    // The item rules and the respawn work on the rabbit's own motion and state.
    friend class PlayerItems;
    friend class PlayerRespawn;

    using Work = void (Player::*)();
    static const std::map<PlayerState, Work>& works();

    Level& level() const;
    void play(const char* soundId) const;
    // Sends the game event on the rabbit's game body.
    template <GameEvent::Kind E>
    void tell(E event) const {
        if (IRabbitGameBody* body = scene()) body->send(std::move(event));
    }
    void requestAutosave(const char* state = nullptr) const;
    void action(const char* label, int blend = 0) const;
    void setControllerRotation(double value) const;
    std::string currentLabel() const;
    IActor& addEffect(std::unique_ptr<IActor> effect, double x, double y, double z);
    // Puts on the model of that name (the same controller again when it is the current one).
    // False, with an error in the log, when the media holds models but not this one: the
    // current model stays on.
    bool changeCharacter(const std::string& modelName, bool withEffects = true);
    // Whether the model of that name can be put on (see changeCharacter).
    bool canWear(const std::string& modelName) const;
    // Runs f; true when it switched the rabbit's state, so the caller's work must stop.
    bool switched(const std::function<void()>& f);

    void act_stand() { standWork(false); }
    void act_grapple() { grappleWork(false); }
    void act_stand_to_fall() { fallDelayWork(false); }
    void act_grapple_to_fall() { fallDelayWork(true); }
    void act_jump();
    void act_miss();
    void act_eaten();
    void act_abducted();
    void act_fall();
    void act_goal();
    void act_enter();
    void act_hover();
    void act_landing();
    void act_wakeup();

    void standWork(bool inFallDelay);
    void grappleWork(bool inFallDelay);
    void fallDelayWork(bool grappling);
    void releaseJump(double jvx, double jvy, double jvz);
    // Being carried by the landing step, and the step's gimmick.
    void traceLandingStep();
    void applyStepGimmick();
    void slipIntoAnotherStep(StepData& step);
    void blink(bool withRespawnBlink);
    void pushedByGhosts();
    // The standing goal line: beyond it the over-goal event and one more jump.
    bool standingOverGoalLine();
    void overGoalLine();
    void oneMoreJump();
    void awayFromLandingStep();

    IActor* shadow_ = nullptr;
    Guide* guide_ = nullptr;
    platform::Scene3D* scene3d_ = nullptr;
    std::shared_ptr<MotionController> controller_;
    std::string modelName_;
    bool modelVisible_ = true;
    double vx_ = 0, vy_ = 0, vz_ = 0;
    double slipX_ = 0, slipY_ = 0;
    int life_ = 3;
    int missCount_ = 0;
    double jumpAngle_ = 64;
    StepData* landingStep_ = nullptr;
    double preX_ = 0, preY_ = 0;
    PlayerState playerState_ = PlayerState::Enter;
    PlayerState prevPlayerState_ = PlayerState::Enter;
    // Grows with every state switch, so work can tell that a hook switched the state under it.
    std::uint64_t stateSerial_ = 0;
    bool slept_ = false;
    int paralizeCount_ = 0;
    PlayerItems items_;
    PlayerRespawn respawn_;
    double jumpPowerRate_ = 1;
    bool isJumpAfterGoal_ = false;
    int fallDelayCount_ = 0;
};

}  // namespace rabbit
