// StageSelectPlayer: the 3D rabbit standing on the area map: placed so that it is seen at a map
// point and follows the map's scroll, idling with random wait motions, falling asleep when left
// alone, waking before it walks, and running to a point in whole run cycles. Its timers count
// updates at the 3D scene's nominal frame rate F, so the seconds below hold when F is 60.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/Promise.h"

namespace platform {
class Scene3D;
}

namespace rabbit {

class MotionController;

class StageSelectPlayer {
public:
    static constexpr double MODEL_SCALE = 1.0 / 240;
    // Map units a second.
    static constexpr double MOVE_SPEED = 250;
    // Seconds between wait motions: at least the minimum, plus up to the range.
    static constexpr double WAIT_TIME_MIN = 10;
    static constexpr double WAIT_TIME_RANGE = 10;
    // Seconds that must pass after the latest wait motion before the rabbit may sleep.
    static constexpr double SLEEP_MARGIN_TIME = 5;
    // Seconds of waiting before it sleeps.
    static constexpr double SLEEP_TIME = 60;
    // Frames of one run cycle ("run_quadruped_l") and of one idle cycle ("wait_l").
    static constexpr int MOVE_STEP_UNIT = 31;
    static constexpr int WAIT_STEP_UNIT = 121;
    // The controller's facing for a rotation of 0.
    static constexpr double FACING_OFFSET = 64;
    // Screen distances in y count this much on the ground.
    static constexpr double GROUND_DEPTH_RATE = 1.5;

    static constexpr const char* WAIT = "wait";
    static constexpr const char* MOVE = "move";
    static constexpr const char* SLEEP = "sleep";
    static constexpr const char* WAKEUP = "wakeup";

    StageSelectPlayer(double waitingAngle, double scale);
    ~StageSelectPlayer();
    StageSelectPlayer(const StageSelectPlayer&) = delete;
    StageSelectPlayer& operator=(const StageSelectPlayer&) = delete;

    // Once per display frame, after the scene has set scrollX.
    void update();
    // Walks to a map point; resolves once the rabbit stands there again in "wait".
    platform::Promise<void> move(double targetX, double targetY);
    // Finishes a walk at once, takes the model out of the 3D scene and lets the controller go.
    void dispose();

    // The updates a walk of that distance lasts at nominal rate f: whole run cycles.
    static int walkFrames(double distance, double f);
    // The updates until the next wait motion for a uniform draw r in [0, 1): whole idle cycles.
    static int waitMotionInterval(double r, double f);

    double x = 0, y = 0;
    double scrollX = 0;
    double rotation = 0;

    const std::string& playerState() const { return playerState_; }
    int stateCount() const { return stateCount_; }
    int prevCount() const { return prevCount_; }
    int nextCount() const { return nextCount_; }
    bool walking() const { return walk_.has_value(); }
    double baseScale() const { return baseScale_; }
    const std::shared_ptr<MotionController>& controller() const { return controller_; }
    // The 3D scene's nominal rate, read at every use.
    double frameRate() const;

private:
    // A walk stepped once per update: the optional wake-up, the turn, the run, the stop.
    struct Walk {
        double fromX, fromY, toX, toY;
        int wakeAt = -1;   // step at which "wakeup" is entered (-1: the rabbit was awake)
        int runAt = 0;     // step of the turn and the start of the run
        int frames = 0;    // steps of the run
        int step = 0;      // steps taken
        platform::Deferred<void> done;
    };

    void setUpModel();
    void changeState(const std::string& state);
    void stepState();
    void stepWalk();
    // Runs what the walk has reached at its current step.
    void runWalkActions();
    void finishWalk();
    void scheduleWaitMotion();
    void place();

    platform::Scene3D* scene3d_ = nullptr;
    std::shared_ptr<MotionController> controller_;
    double baseScale_;
    std::optional<Walk> walk_;
    std::string playerState_;
    bool isStateInitialized_ = false;
    int stateCount_ = 0;
    int prevCount_ = 0;
    int nextCount_ = 0;
};

}  // namespace rabbit
