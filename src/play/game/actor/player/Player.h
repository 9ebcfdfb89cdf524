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
#include "game/actor/CylinderActor.h"
#include "game/actor/player/IPlayer.h"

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
    static constexpr int SKIM_LIMIT = 9;
    static constexpr int FREEZE_DURATION = 480;
    static constexpr int FREEZE_BLINK_DURATION = 60;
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
    // Steps of the hover, the fall, the wait after a miss and the respawn blink.
    static constexpr int HOVER_LENGTH = 30;
    static constexpr int FALL_LENGTH = 30;
    static constexpr int MISS_RESPAWN_COUNT = 80;
    static constexpr int RESPAWN_BLINK = 50;
    // Sinking speed gained per step in the fall delay and the fall.
    static constexpr double FALL_GRAVITY = 0.08;
    // The entry run's speed up the screen.
    static constexpr double ENTER_SPEED = 320.0 / 93;

    static constexpr const char* MODEL_NORMAL = "USAGI_0001";
    static constexpr const char* MODEL_BALLOON = "USAGI_0011";
    static constexpr const char* MODEL_BALLOON_FLOATING = "USAGI_0012";
    // The item cloud: its radius, and the steps of the balloon float's rise with its lift.
    static constexpr double CLOUD_RADIUS = 100;
    static constexpr int FLOAT_RISE_STEPS = 35;
    static constexpr double FLOAT_LIFT = 0.2;
    // A tap pushes the floating rabbit this much away from the touch; the turn is held within
    // FLOAT_ROTATE_MAX.
    static constexpr double FLOAT_TAP_PUSH = 4;
    static constexpr double FLOAT_ROTATE_MAX = 8;
    // Each skim bounce divides the ground speed by this and sends the rabbit up with at least
    // SKIM_MIN_RISE.
    static constexpr double SKIM_SPEED_DIV = 1.25;
    static constexpr double SKIM_MIN_RISE = 3;

    // With a suspended-play record the rabbit restores itself from it when it is added.
    explicit Player(const GameProgressSaveData* gameProgress = nullptr);
    ~Player() override;

    // The model of the item's rabbit ("USAGI_0001" for none or an unknown id).
    static std::string getModelNameForItem(const std::optional<std::string>& item);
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
    std::optional<std::string> item() const override { return item_; }
    bool isItemFromMenu() const override { return itemUsedFromMenu_; }
    void landOn(StepData& step) override { landingStep_ = &step; }
    void changePlayerState(PlayerState state, bool execute = true) override;
    PlayerState getPlayerState() const override { return playerState_; }
    void startFallIfStanding() override;
    void updateRespawnPoint(StepData& step) override;
    void setJumpRate(double rate = 1) override { jumpPowerRate_ = rate; }
    void rotateDelta(double value) override;
    void addJumpSmoke() override;
    void addShockWave(double scale) override;
    void setFloatTapCount(int taps) override { floatTapCount_ = taps; }
    void addStarParticle(double vx, double vy) override;
    void spendItemTemp() override;
    void paralizeInAir(int steps) override;
    void cancelFloat() override;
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
    std::int32_t getRespawnStepUniqueId() const override;
    std::optional<Point> getRespawnPoint() const override { return respawnPoint_; }
    const PlayerRespawnStatus& respawnStatus() const override { return respawnStatus_; }
    std::optional<std::string> getTempSpentItem() const override { return tempSpentItem_; }
    bool isDefreezing() const override;
    bool purchaseItem(const std::string& item, bool usedFromMenu = true) override;
    void cancelItem() override;
    void startLandingFromFloating(double vx = 0, double vy = 0) override;
    bool isFloating() const override { return floating_; }
    bool isOnCloud() const override { return cloud_ != nullptr; }
    double getIceTimeLeftOnRate() const override { return static_cast<double>(skateTimer_) / FREEZE_DURATION; }

    // The warp's own flight (the state "warp").
    void act_warp();

    PlayerState prevPlayerState() const { return prevPlayerState_; }
    double jumpAngle() const { return jumpAngle_; }
    double jumpPowerRate() const { return jumpPowerRate_; }
    int fallDelayCount() const { return fallDelayCount_; }
    int respawnBlinkTime() const { return respawnBlinkTime_; }
    bool isJumpAfterGoal() const { return isJumpAfterGoal_; }
    bool modelVisible() const { return modelVisible_; }
    StepData* respawnStep() const { return respawnStep_; }
    Guide& guide() const { return *guide_; }
    IActor& shadow() const { return *shadow_; }
    const std::shared_ptr<MotionController>& controller() const { return controller_; }
    // The model now put on ("" before the first).
    const std::string& modelName() const { return modelName_; }
    int skimCount() const { return skimCount_; }
    int skateTimer() const { return skateTimer_; }
    int floatTapCount() const { return floatTapCount_; }
    double floatRotate() const { return floatRotate_; }
    bool jumpedFromCloud() const { return jumpedFromCloud_; }
    int paralizeCount() const { return paralizeCount_; }
    // The item cloud's step and view while there is one.
    StepData* cloud() const { return cloudData_.get(); }
    IStepView* cloudView() const { return cloud_; }

private:
    using Work = void (Player::*)();
    static const std::map<PlayerState, Work>& works();

    Level& level() const;
    void play(const char* soundId) const;
    void event(const char* type, std::any data = {}) const;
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
    void respawn(bool fromInteruption = false);
    void awayFromLandingStep();
    void resume(const GameProgressSaveData& record);
    // The items: a water contact an item catches, a used item settled, the item taken off,
    // the item cloud made under the rabbit or burst, the balloon float and its guide.
    bool catchOnWaterByItem();
    void fixSpentItemIfAble();
    void removeItem(bool onLanding = true);
    void applyLandingItemRules(const StepData& step);
    void useCloud();
    void burstCloud();
    void floatWork();
    void guideForBalloon();

    std::unique_ptr<GameProgressSaveData> tmpGameProgress_;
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
    StepData* respawnStep_ = nullptr;
    std::optional<Point> respawnPoint_;
    int respawnBlinkTime_ = 0;
    double preX_ = 0, preY_ = 0;
    PlayerState playerState_ = PlayerState::Enter;
    PlayerState prevPlayerState_ = PlayerState::Enter;
    // Grows with every state switch, so work can tell that a hook switched the state under it.
    std::uint64_t stateSerial_ = 0;
    std::optional<std::string> item_;
    bool slept_ = false;
    std::optional<std::string> tempSpentItem_;
    bool itemUsedFromMenu_ = false;
    PlayerRespawnStatus respawnStatus_;
    int skimCount_ = 0;
    int skateTimer_ = 0;
    bool jumpedFromCloud_ = false;
    bool floating_ = false;
    int floatTapCount_ = 0;
    double floatRotate_ = 0;
    int paralizeCount_ = 0;
    // The item cloud: its step (not part of the level) and view; burst clouds' steps stay here
    // until the rabbit goes, since their views may still be running out their last step.
    std::unique_ptr<StepData> cloudData_;
    IStepView* cloud_ = nullptr;
    std::vector<std::unique_ptr<StepData>> burstClouds_;
    double jumpPowerRate_ = 1;
    bool isJumpAfterGoal_ = false;
    int fallDelayCount_ = 0;
};

}  // namespace rabbit
