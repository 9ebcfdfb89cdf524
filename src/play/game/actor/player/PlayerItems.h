// PlayerItems: the rabbit's item rules: which item it holds and whether it came from the in-game
// menu, the model each item puts on, using an item (the skim's bounces, the skate's ice, the
// item cloud, the balloon float), the used item settled and charged, and the item taken off.
// The rabbit's state machine asks it at the moments an item can act.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rabbit {

class IStepView;
class Player;
class StepData;

class PlayerItems {
public:
    // Frames of the skate item's ice, and of the blink before it thaws.
    static constexpr int FREEZE_DURATION = 480;
    static constexpr int FREEZE_BLINK_DURATION = 60;
    // The skim item's bounces before a water contact is a miss.
    static constexpr int SKIM_LIMIT = 9;
    // Each skim bounce divides the ground speed by this and sends the rabbit up with at least
    // SKIM_MIN_RISE.
    static constexpr double SKIM_SPEED_DIV = 1.25;
    static constexpr double SKIM_MIN_RISE = 3;
    // The item cloud: its radius, and the steps of the balloon float's rise with its lift.
    static constexpr double CLOUD_RADIUS = 100;
    static constexpr int FLOAT_RISE_STEPS = 35;
    static constexpr double FLOAT_LIFT = 0.2;
    // A tap pushes the floating rabbit this much away from the touch; the turn is held within
    // FLOAT_ROTATE_MAX.
    static constexpr double FLOAT_TAP_PUSH = 4;
    static constexpr double FLOAT_ROTATE_MAX = 8;

    static constexpr const char* MODEL_NORMAL = "USAGI_0001";
    static constexpr const char* MODEL_BALLOON = "USAGI_0011";
    static constexpr const char* MODEL_BALLOON_FLOATING = "USAGI_0012";

    explicit PlayerItems(Player& rabbit);
    ~PlayerItems();
    PlayerItems(const PlayerItems&) = delete;
    PlayerItems& operator=(const PlayerItems&) = delete;

    // The model of the item's rabbit ("USAGI_0001" for none or an unknown id).
    static std::string modelNameFor(const std::optional<std::string>& item);

    const std::optional<std::string>& item() const { return item_; }
    bool isFromMenu() const { return usedFromMenu_; }
    const std::optional<std::string>& tempSpent() const { return tempSpent_; }
    // Puts back what a respawn or a suspended play gives: the item held, the used and unsettled
    // one, and whether it came from the menu.
    void restore(std::optional<std::string> item, std::optional<std::string> tempSpent, bool fromMenu);

    // Takes an item (see IPlayer::purchaseItem).
    bool purchase(const std::string& item, bool usedFromMenu);
    // The user drops the held item (see IPlayer::cancelItem).
    void cancel();
    // Marks the held item used but not yet settled; the game body hears "useItem".
    void spendTemp();
    // On a respawnable step a used item no longer held is charged (when it came from the menu)
    // and the respawn status takes what the rabbit holds now.
    void fixSpentIfAble();
    // Takes the item off: the ice thaws, the game body hears "itemEnd", the plain model goes on
    // (with the landing motion when onLanding).
    void remove(bool onLanding = true);
    // What a landing on that step does to the held item: a menu item makes way for the step's
    // own, a used balloon, a cloud jumped off and thawed ice go.
    void applyLandingRules(const StepData& step);
    // A water contact in flight: true when the item catches it (a skim bounce, a slide on the
    // ice, a cloud under the rabbit), false when it is a miss.
    bool catchOnWater();

    // One step of the ice's clock while the level runs; the ice thaws at its end.
    void tickIce();
    int skateTimer() const { return skateTimer_; }
    bool hasIce() const { return skateTimer_ > 0; }
    // The skate's ice is in its last blinking steps.
    bool iceBlinks() const;
    bool isDefreezing() const;
    double iceTimeLeftRate() const { return static_cast<double>(skateTimer_) / FREEZE_DURATION; }
    // A skate held on ice that thawed under the standing rabbit goes (autosaved on a safe step).
    void thawUnderStandingRabbit(const StepData& step);

    int skimCount() const { return skimCount_; }
    // A new take-off: the skim's bounces count anew; from the item cloud the cloud bursts.
    void onTakeOff(const StepData* from);
    bool jumpedFromCloud() const { return jumpedFromCloud_; }

    // The balloon float: a flight with the balloon floats; one step of the float; the landing
    // button, the goal line or cancelFloat end it (see IPlayer).
    void beginFlight();
    bool isFloating() const { return floating_; }
    void floatStep();
    void landFromFloat(double vx, double vy);
    void cancelFloat();
    int floatTapCount() const { return floatTapCount_; }
    void setFloatTapCount(int taps) { floatTapCount_ = taps; }
    double floatRotate() const { return floatRotate_; }

    // The item cloud: made under the rabbit (which lands on it), burst when it is left.
    void useCloud();
    void burstCloud();
    // The cloud's step when it is that one.
    bool isCloud(const StepData* step) const { return step && step == cloudData_.get(); }
    StepData* cloud() const { return cloudData_.get(); }
    IStepView* cloudView() const { return cloudView_; }
    // The item cloud is no step of the level, so the level's scroll does not move it.
    void scroll(double dx, double dy);

private:
    void guideForBalloon();

    Player& rabbit_;
    std::optional<std::string> item_;
    std::optional<std::string> tempSpent_;
    bool usedFromMenu_ = false;
    int skimCount_ = 0;
    int skateTimer_ = 0;
    bool jumpedFromCloud_ = false;
    bool floating_ = false;
    int floatTapCount_ = 0;
    double floatRotate_ = 0;
    // The item cloud: its step (not part of the level) and view; burst clouds' steps stay here
    // until the rabbit goes, since their views may still be running out their last step.
    std::unique_ptr<StepData> cloudData_;
    IStepView* cloudView_ = nullptr;
    std::vector<std::unique_ptr<StepData>> burstClouds_;
};

}  // namespace rabbit
