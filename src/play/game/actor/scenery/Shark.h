// Shark: the fin that swims to and fro in its own row of the water and, when the rabbit flies
// across that row, leaps out, snatches the rabbit in the air and carries it under.
#pragma once

#include <memory>

#include "game/actor/CylinderActor.h"
#include "game/level/Rect.h"

namespace rabbit {

class IPicture;

class Shark : public CylinderActor {
public:
    static constexpr const char* CLIP = "OBJ_SHARK";
    static constexpr const char* SE_MOVE = "SE_GIMMICK_SHARK_MOVE";
    static constexpr const char* SE_SPLASH = "SE_GIMMICK_SHARK_SPLASH";
    static constexpr const char* SE_ATTACK = "SE_GIMMICK_SHARK_ATTACK";
    // Frames of the clip.
    static constexpr int FRAME_FIN = 0;
    static constexpr int FRAME_LEAP = 1;

    static constexpr double WAIT_SPEED = 6;
    static constexpr double WAIT_ACCELL = 0.4;
    // The attack zone ahead of the shark, on the rabbit's x nine steps ahead.
    static constexpr double SCOPE_MIN_RANGE = 100;
    static constexpr double SCOPE_MAX_RANGE = 500;
    static constexpr int WAVE_INTERVAL = 7;
    static constexpr double TARGET_HEIGHT = 360;
    // Look-ahead on the rabbit, and the steps of a leap that fly straight before gravity.
    static constexpr int TARGET_ARRIVAL_DELAY = 9;
    static constexpr double JUMP_SPEED = 33;
    static constexpr double JUMP_GRAVITY = 1.33;
    static constexpr double SIZE_COLLIDER = 140;
    static constexpr double BODY_LENGTH = 320;
    // Farther than this from the rabbit across, the shark turns back towards it.
    static constexpr double TURN_DISTANCE = 300;
    static constexpr double TURN_RATE = 8;
    static constexpr double DIP_WIDTH = 80;
    static constexpr double DIP_HEIGHT = 8;
    // The rabbit must fly more than this above the water, and fall no faster than the other.
    static constexpr double ATTACK_MIN_HEIGHT = 40;
    static constexpr double ATTACK_MAX_FALL = 2;
    // The head catches a rabbit less than this below it.
    static constexpr double CATCH_BAND = 20;
    static constexpr double DRAG_DIVISOR = 1.01;
    static constexpr double SPIN_INCREMENT = 0.02;
    // Deeper than this the leap is over; the shark swims on this far behind where it dived in.
    static constexpr double END_DEPTH = 320;
    static constexpr double STEP_BACK = 100;
    // The swimming sound is heard only inside this part of the world.
    static constexpr double HEARD_HALF_WIDTH = 480;
    static constexpr double HEARD_BOTTOM = 1280;

    Shark() = default;

    void initialize() override;
    void main() override;

    // Swimming; the leap. Only the shark switches between them.
    void act_wait();
    void act_attack();

    int inverter() const { return inverter_; }
    double vx() const { return vx_; }
    double vz() const { return vz_; }
    double dir() const { return dir_; }
    double rotate() const { return rotate_; }
    bool fall() const { return fall_; }
    bool tailFall() const { return tailFall_; }
    bool holdPlayer() const { return holdPlayer_; }
    bool attacking() const;
    // The clip of the fin and the leap.
    IPicture& display() const { return *display_; }
    // The skew of the clip's horizontal axis (radians), and the clip rectangle while it is on.
    double skew() const { return skew_; }
    bool clipping() const { return clipping_; }
    const Rect& clipRect() const { return clipRect_; }
    double tailX() const;
    double tailZ() const;

    void setVx(double v) { vx_ = v; }
    void setDir(double v) { dir_ = v; }
    void setInverter(int v) { inverter_ = v; }

private:
    void playMoveSound();
    void splash(double atX);
    void setSkew(double radians);
    void applyClip();
    bool attackTest() const;

    std::shared_ptr<IPicture> display_;
    int inverter_ = 1;
    double vx_ = 0, vz_ = 0;
    double dir_ = 0;
    double rotate_ = 0;
    bool fall_ = false;
    bool tailFall_ = false;
    Rect collider_;
    Rect clipRect_;
    bool clipping_ = false;
    double skew_ = 0;
    bool holdPlayer_ = false;
    bool attacking_ = false;
};

}  // namespace rabbit
