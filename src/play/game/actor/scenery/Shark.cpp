/*
 * Runs a shark as two states, swimming and leaping, that main calls once a step unless the level
 * is locked. Swimming steers after the rabbit, leaves dips in the water and asks attackTest
 * whether the rabbit will soon cross the row ahead; if so, the leap aims at that predicted point,
 * may catch the rabbit and carries it down before swimming resumes. Both states share position,
 * speed and heading, and count_ == 0 marks the step in which a state sets itself up. Height is
 * negative z, with the water line at z 0.
 */
#include "game/actor/scenery/Shark.h"

#include <algorithm>
#include <cmath>

#include "game/IRabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IPicture.h"
#include "game/actor/effect/ActorEffectUtil.h"
#include "game/actor/effect/WaterImpact.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/Level.h"
#include "game/level/LevelMedia.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Sprite.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

// The clip rectangle of a leap in the container's coordinates: 1000 to either side and from 500
// above the head down to the water line of the shark's row.
constexpr double CLIP_HALF_WIDTH = 1000;
constexpr double CLIP_TOP = -500;
constexpr double CLIP_HEIGHT = 500;
// A dip's y wobbles by up to this much, so that the trail of dips is not a ruled line.
constexpr double DIP_WOBBLE = 3;
// The splash: the picture's stretch and the drops thrown out of it.
constexpr int SPLASH_PRIO = 2;
constexpr double SPLASH_SCALE_X = 3;
constexpr double SPLASH_SCALE_Y = 1.5;
constexpr int SPLASH_DROPS = 20;
constexpr double SPLASH_MIN_SPEED = 0.2, SPLASH_MAX_SPEED = 3.5;
constexpr double SPLASH_MIN_RISE = 2, SPLASH_MAX_RISE = 10;

// Headings count DIV units to a half turn: 0 points right and -DIV points left.
double headingToRadians(double dir) { return dir * MathEx::PI / MathEx::DIV; }

}  // namespace

void Shark::initialize() {
    registerActor(ActorManager::PRIO_SYSTEM);
    registerGraphic(ActorManager::LAYER_MAIN);
    display_ = LevelMedia::get().getClip(CLIP);
    graphic().addChild(display_);
    height_ = 500;
    prio_ = 1;
    inverter_ = 1;
    vx_ = vz_ = dir_ = 0;
    collider_ = Rect{};
    clipRect_ = Rect{-CLIP_HALF_WIDTH, CLIP_TOP, 2 * CLIP_HALF_WIDTH, CLIP_HEIGHT};
    playMoveSound();
    changeState([this] { act_wait(); }, false);
    attacking_ = false;
}

void Shark::main() {
    IRabbitGameBody* body = scene();
    // Returning before count_ moves on also freezes the timing of the current state, so it resumes
    // at the same step.
    Level* level = body ? body->level() : nullptr;
    // A cut scene holds everything still, a leap in progress and a carried rabbit too.
    if (level && level->lock) return;
    if (state_) state_();
    ++count_;
}

bool Shark::attacking() const { return attacking_; }

double Shark::tailX() const { return x_ - MathEx::vx(dir_, BODY_LENGTH); }
double Shark::tailZ() const { return z_ - MathEx::vy(dir_, BODY_LENGTH); }

void Shark::playMoveSound() {
    if (y_ > 0 && y_ < HEARD_BOTTOM && x_ > -HEARD_HALF_WIDTH && x_ < HEARD_HALF_WIDTH)
        LevelMedia::get().playSound(SE_MOVE);
}

// The angle is kept even when the picture is not a display object, so skew() still answers.
void Shark::setSkew(double radians) {
    skew_ = radians;
    if (auto* d = dynamic_cast<platform::DisplayObject*>(display_.get())) d->setSkewY(radians);
}

void Shark::applyClip() {
    auto* sprite = dynamic_cast<platform::Sprite*>(&graphic());
    if (!sprite) return;
    if (clipping_)
        sprite->setClipRect(platform::Rectangle(clipRect_.x, clipRect_.y, clipRect_.width, clipRect_.height));
    else
        sprite->setClipRect(std::nullopt);
}

void Shark::splash(double atX) {
    auto impact = std::make_unique<WaterImpact>();
    impact->setX(atX);
    impact->setY(y_);
    impact->setPrio(SPLASH_PRIO);
    // Ownership has moved into addObject, so the stretch and the drops go through the reference it
    // returns.
    auto& added = dynamic_cast<WaterImpact&>(addObject(std::move(impact)));
    added.graphic().setScaleX(SPLASH_SCALE_X);
    added.graphic().setScaleY(SPLASH_SCALE_Y);
    ActorEffectUtil::splashParticles(added, SPLASH_DROPS, SPLASH_MIN_SPEED, SPLASH_MAX_SPEED, SPLASH_MIN_RISE,
                                     SPLASH_MAX_RISE);
}

// Predicts where the rabbit will be nine steps on. With the shark at x 0 facing right, a rabbit at
// x 50 with vx 10 counts as being at 140, inside the zone from 100 to 500. With the row at y 600
// and vy -20, its y must be at least 600 and below 780; a rabbit with vy of zero or more never
// passes the row test.
bool Shark::attackTest() const {
    IRabbitGameBody* body = scene();
    // The exact comparison works because act_wait clamps dir_ to these two end values.
    if (!body || body->state() != GameBodyState::Jump) return false;
    // Mid-turn the fin is swinging over: no leap.
    if (dir_ != 0 && dir_ != -MathEx::DIV) return false;
    const IPlayer* rabbit = body->player();
    if (!rabbit) return false;
    const double aheadX = rabbit->x() + TARGET_ARRIVAL_DELAY * rabbit->vx();
    const bool inScope = inverter_ > 0 ? (aheadX >= x_ + SCOPE_MIN_RANGE && aheadX < x_ + SCOPE_MAX_RANGE)
                                       : (aheadX >= x_ - SCOPE_MAX_RANGE && aheadX < x_ - SCOPE_MIN_RANGE);
    // Flying towards the goal and over the shark's row within the look-ahead.
    const bool crossesRow = rabbit->y() >= y_ && rabbit->y() < y_ - TARGET_ARRIVAL_DELAY * rabbit->vy();
    return inScope && crossesRow && rabbit->z() < -ATTACK_MIN_HEIGHT && rabbit->vz() < ATTACK_MAX_FALL;
}

void Shark::act_wait() {
    attacking_ = false;
    // Undoes what a leap leaves behind: height, tilt, flip, frame and clip.
    if (count_ == 0) {
        z_ = 0;
        vz_ = 0;
        dir_ = inverter_ > 0 ? 0 : -MathEx::DIV;
        display_->gotoFrame(FRAME_FIN);
        display_->setScaleY(1);
        display_->setRotation(0);
        clipping_ = false;
        applyClip();
    }
    if (IRabbitGameBody* body = scene(); body && body->player()) {
        const double rabbitX = body->player()->x();
        // Within 300 units either side of the rabbit the old direction stands, so the shark
        // overshoots and swims to and fro instead of jittering around it.
        int turnTo = inverter_;
        if (x_ > rabbitX + TURN_DISTANCE) turnTo = -1;
        else if (x_ < rabbitX - TURN_DISTANCE) turnTo = 1;
        if (turnTo != inverter_) {
            inverter_ = turnTo;
            playMoveSound();
        }
    }
    // Speed and heading change separately: at 0.4 a step, going from 6 one way to 6 the other
    // takes 30 steps.
    vx_ = std::clamp(vx_ + WAIT_ACCELL * inverter_, -WAIT_SPEED, WAIT_SPEED);
    dir_ = std::clamp(dir_ + TURN_RATE * inverter_, -MathEx::DIV, 0.0);
    x_ += vx_;
    setSkew(headingToRadians(dir_));
    if (count_ % WAVE_INTERVAL == 0) {
        if (IRabbitGameBody* body = scene())
            body->addWaterDip(x_, y_ + MathEx::rand(-DIP_WOBBLE, DIP_WOBBLE), DIP_WIDTH, DIP_HEIGHT);
    }
    if (attackTest()) changeState([this] { act_attack(); });
}

void Shark::act_attack() {
    attacking_ = true;
    IRabbitGameBody* body = scene();
    IPlayer* rabbit = body ? body->player() : nullptr;
    if (count_ == 0) {
        LevelMedia::get().playSound(SE_SPLASH);
        splash(x_);
        z_ = 0;
        rotate_ = 0;
        const double rabbitX = rabbit ? rabbit->x() : x_;
        const double rabbitVx = rabbit ? rabbit->vx() : 0;
        inverter_ = x_ > rabbitX ? -1 : 1;
        // The aim is a point 360 above the water at the rabbit's predicted x; without a rabbit it
        // is straight up.
        dir_ = MathEx::angle(x_, 0, rabbitX + TARGET_ARRIVAL_DELAY * rabbitVx, -TARGET_HEIGHT);
        vx_ = MathEx::vx(dir_, JUMP_SPEED);
        vz_ = MathEx::vy(dir_, JUMP_SPEED);
        fall_ = tailFall_ = holdPlayer_ = false;
        setSkew(0);
        // A leap to the left is rotated by more than a quarter turn, which would show the picture
        // upside down; the vertical flip rights it.
        display_->setScaleY(inverter_);
        display_->gotoFrame(FRAME_LEAP);
        clipping_ = true;
    }
    // Steps 0 to 9 fly straight at speed 33, 330 units in all, before drag and gravity set in.
    if (count_ >= TARGET_ARRIVAL_DELAY + 1) {
        vx_ /= DRAG_DIVISOR;
        vz_ += JUMP_GRAVITY;
    }
    x_ += vx_;
    z_ += vz_;
    // The spin grows each step and follows inverter_, so the nose tips downwards whichever way the
    // shark leaps; 50 steps add 24.5 heading units.
    dir_ += rotate_ * inverter_;
    rotate_ += SPIN_INCREMENT;
    display_->setRotation(headingToRadians(dir_));
    // The clip moves with the head, so its lower edge must be put back on the water line: at z
    // -200 the height is 700, which ends 200 below the head.
    clipRect_.height = CLIP_HEIGHT - z_;
    applyClip();

    if (rabbit) {
        const double half = SIZE_COLLIDER / 2;
        collider_ = Rect{x_ - half, y_ - half, SIZE_COLLIDER, SIZE_COLLIDER};
        if (!holdPlayer_) {
            const bool inside = rabbit->x() >= collider_.left() && rabbit->x() < collider_.right() &&
                                rabbit->y() >= collider_.top() && rabbit->y() < collider_.bottom();
            // The rabbit must be less than 20 above the head: a head at z -300 catches it between
            // -320 and -300, both ends excluded. Carrying begins on the next step.
            if (inside && z_ - CATCH_BAND < rabbit->z() && rabbit->z() < z_) {
                holdPlayer_ = true;
                LevelMedia::get().playSound(SE_ATTACK);
                rabbit->changePlayerState(PlayerState::Abducted);
                rabbit->hide();
            }
        } else {
            rabbit->setX(x_);
            rabbit->setY(y_ - 1);
            rabbit->setZ(z_ + rabbit->height());
        }
    }
    if (!fall_ && z_ > 0) {
        LevelMedia::get().playSound(SE_SPLASH);
        splash(x_);
        fall_ = true;
    }
    // The tail is still under water while the shark rises, so its splash waits until the shark is
    // falling.
    if (!tailFall_ && vz_ > 0 && tailZ() > 0) {
        splash(tailX());
        tailFall_ = true;
    }
    if (z_ > END_DEPTH) {
        x_ -= STEP_BACK * inverter_;
        changeState([this] { act_wait(); });
    }
}

}  // namespace rabbit
