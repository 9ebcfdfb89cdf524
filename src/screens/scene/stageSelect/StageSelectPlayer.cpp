/*
 * Counts updates to drive idling, sleep and runs, and carries the map position over to a 3D model.
 * move() sets up a walk that later updates step; an update steps the walk first, then the state,
 * the animation and the model's place. Entering a state zeroes its counters, and count 0 starts
 * its motion. Without a 3D scene the same code runs at the default frame rate.
 */
#include "scene/stageSelect/StageSelectPlayer.h"

#include <algorithm>
#include <cmath>

#include "animation/controller/MotionController.h"
#include "assets/AssetProvider.h"
#include "assets/StageSelectAssets.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "platform/runtime/Error.h"
#include "platform/scene3d/Model3D.h"
#include "platform/scene3d/Scene3D.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

// The logical width the model's scale is given for.
constexpr double MODEL_SCALE_WIDTH = 714;
// Frames of the falling-asleep and waking-up motions.
constexpr int SLEEP_START_FRAMES = MotionController::WAIT_SLEEP_S_LENGTH;
constexpr int WAKEUP_FRAMES = MotionController::WAIT_SLEEP_E_LENGTH;

int roundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

}  // namespace

StageSelectPlayer::StageSelectPlayer(double waitingAngle, double scale)
    : scene3d_(MasterViewport::scene3d), baseScale_(scale * MODEL_SCALE) {
    // Set before the model is built, because setUpModel() calls place(), which reads it.
    rotation = waitingAngle;
    setUpModel();
    changeState(WAIT);
}

StageSelectPlayer::~StageSelectPlayer() { dispose(); }

double StageSelectPlayer::frameRate() const {
    return scene3d_ ? scene3d_->frameRate() : platform::Scene3D::DEFAULT_FRAME_RATE;
}

// A distance of 250 at rate 60 gives 60 / 31 = 1.94 cycles, rounded to 2, so 62 updates. A
// distance of 60 gives 0.46 cycles, hence 0 updates: the walk becomes a jump.
int StageSelectPlayer::walkFrames(double distance, double f) {
    return roundHalfUp(distance / MOVE_SPEED * f / MOVE_STEP_UNIT) * MOVE_STEP_UNIT;
}

// A draw of 0.5 at rate 60 gives 900 / 121 = 7.44, so 7 cycles or 847 updates.
int StageSelectPlayer::waitMotionInterval(double r, double f) {
    return roundHalfUp((WAIT_TIME_MIN + WAIT_TIME_RANGE * r) * f / WAIT_STEP_UNIT) * WAIT_STEP_UNIT;
}

void StageSelectPlayer::setUpModel() {
    if (controller_) {
        if (scene3d_) scene3d_->removeChild(controller_->model().get());
        controller_->dispose();
        controller_ = nullptr;
    }
    if (!SystemAssets::assets) throw platform::Error("[StageSelectPlayer] the system group is not loaded");
    controller_ = SystemAssets::assets->getModel3D<MotionController>(StageSelectAssets::MODEL_USAGI_0001);
    if (!controller_)
        throw platform::Error(std::string("[StageSelectPlayer] the system group has no rabbit model ") +
                              StageSelectAssets::MODEL_USAGI_0001);
    controller_->initialize();
    controller_->openEyes();
    controller_->setColor(0xFFFFFFFF);
    const auto& model = controller_->model();
    if (scene3d_) scene3d_->addChild(model);
    model->setScale(static_cast<float>(baseScale_ * MODEL_SCALE_WIDTH * Terminal::contentScaleFactor));
    model->setVisible(true);
    place();
    controller_->action(MotionController::WAIT_L);
}

void StageSelectPlayer::changeState(const std::string& state) {
    playerState_ = state;
    stateCount_ = prevCount_ = nextCount_ = 0;
    isStateInitialized_ = false;
}

void StageSelectPlayer::update() {
    if (!controller_) return;
    if (walk_) stepWalk();
    // Set before the state step and cleared by changeState(): if the step switches state, the
    // count stays 0 and the next update runs the new state's first actions.
    isStateInitialized_ = true;
    stepState();
    const bool unchanged = isStateInitialized_;
    controller_->update();
    place();
    if (unchanged) ++stateCount_;
}

void StageSelectPlayer::stepState() {
    const double f = frameRate();
    if (playerState_ == WAIT) {
        if (stateCount_ == 0) {
            controller_->action(MotionController::WAIT_L);
            scheduleWaitMotion();
        } else if (stateCount_ >= SLEEP_TIME * f && stateCount_ >= prevCount_ + SLEEP_MARGIN_TIME * f) {
            // At rate 60 this needs count 3600 and 300 updates since the latest wait motion; one
            // played at 3388 puts sleep off to 3688.
            changeState(SLEEP);
        } else if (stateCount_ == nextCount_) {
            controller_->action(MathEx::random() < 0.5 ? MotionController::WAIT_KYORO : MotionController::WAIT_LOOKBACK);
            scheduleWaitMotion();
        }
    } else if (playerState_ == MOVE) {
        if (stateCount_ == 0) controller_->action(MotionController::RUN_QUADRUPED_L);
    } else if (playerState_ == SLEEP) {
        if (stateCount_ == 0) {
            controller_->action(MotionController::WAIT_SLEEP_S);
            controller_->closeEyes();
        }
    } else if (playerState_ == WAKEUP) {
        if (stateCount_ == 0) {
            controller_->action(MotionController::WAIT_SLEEP_E);
            controller_->openEyes();
        } else if (stateCount_ == WAKEUP_FRAMES) {
            changeState(WAIT);
        }
    }
}

void StageSelectPlayer::scheduleWaitMotion() {
    prevCount_ = nextCount_;
    nextCount_ += waitMotionInterval(MathEx::random(), frameRate());
}

platform::Promise<void> StageSelectPlayer::move(double targetX, double targetY) {
    // A walk under way is completed first: the rabbit jumps to its target, its promise resolves,
    // and the new walk starts from there.
    if (walk_) finishWalk();
    Walk walk{x, y, targetX, targetY};
    walk.frames = walkFrames(MathEx::distance(x, y, targetX, targetY), frameRate());
    if (playerState_ == SLEEP) {
        // A rabbit still falling asleep finishes that motion before it wakes; one fully asleep
        // wakes at step 0, within this call.
        walk.wakeAt = std::max(SLEEP_START_FRAMES - stateCount_, 0);
        walk.runAt = walk.wakeAt + WAKEUP_FRAMES;
    }
    // Taken before the walk starts, because a zero-frame walk of an awake rabbit finishes inside
    // runWalkActions() and clears walk_.
    platform::Promise<void> promise = walk.done.promise();
    walk_ = std::move(walk);
    runWalkActions();
    return promise;
}

void StageSelectPlayer::stepWalk() {
    Walk& walk = *walk_;
    ++walk.step;
    if (walk.frames > 0 && walk.step > walk.runAt && walk.step <= walk.runAt + walk.frames) {
        // Steps left, this one included: with runAt 0 and 62 frames it falls from 62 at step 1 to
        // 1 at step 62, so the last step lands on the target.
        const int left = walk.runAt + walk.frames - walk.step + 1;
        // Equal steps from where the rabbit stands to the target.
        x += (walk.toX - x) / left;
        y += (walk.toY - y) / left;
    }
    runWalkActions();
}

void StageSelectPlayer::runWalkActions() {
    Walk& walk = *walk_;
    if (walk.step == walk.wakeAt) changeState(WAKEUP);
    if (walk.step == walk.runAt) {
        rotation = MathEx::angle(walk.fromX, walk.fromY, walk.toX, walk.toY) * 180 / MathEx::DIV + 90;
        if (walk.frames > 0) changeState(MOVE);
    }
    // Must come last, because finishWalk() destroys the walk that the reference names.
    if (walk.step == walk.runAt + walk.frames) finishWalk();
}

void StageSelectPlayer::finishWalk() {
    Walk& walk = *walk_;
    x = walk.toX;
    y = walk.toY;
    changeState(WAIT);
    // Copied out and resolved after the reset, so code reacting to it finds no walk and can start
    // another.
    platform::Deferred<void> done = walk.done;
    walk_.reset();
    done.resolve();
}

void StageSelectPlayer::place() {
    const AppInfo::View view = AppInfo::view();
    const double csf = Terminal::contentScaleFactor;
    const auto& model = controller_->model();
    // With view.x 0 and width 800, x 500 and scrollX -100 give 0, the middle. On the next line, y
    // 100 in a height of 600 gives 300 times the content scale.
    model->setX(static_cast<float>((x + scrollX - view.x - view.width / 2) * csf));
    model->setZ(static_cast<float>(-(y - view.height / 2) * csf * GROUND_DEPTH_RATE));
    controller_->setRotation(FACING_OFFSET + rotation);
}

// Finishing the walk first resolves its promise; a repeated call finds neither walk nor controller
// and does nothing.
void StageSelectPlayer::dispose() {
    if (walk_) finishWalk();
    if (!controller_) return;
    if (scene3d_) scene3d_->removeChild(controller_->model().get());
    controller_->dispose();
    controller_ = nullptr;
}

}  // namespace rabbit
