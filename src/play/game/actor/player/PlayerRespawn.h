// PlayerRespawn: where and how the rabbit comes back: the respawn step and the rabbit's offset
// on it, the blink after a respawn, the item status a respawn gives back, and the resumption of
// a suspended play from its record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "game/actor/player/PlayerRespawnStatus.h"
#include "game/level/Point.h"

namespace rabbit {

class GameProgressSaveData;
class Player;
class StepData;

class PlayerRespawn {
public:
    // Steps of the respawn blink.
    static constexpr int RESPAWN_BLINK = 50;

    // With a suspended-play record the rabbit resumes from it when it is added.
    PlayerRespawn(Player& rabbit, const GameProgressSaveData* record);
    ~PlayerRespawn();
    PlayerRespawn(const PlayerRespawn&) = delete;
    PlayerRespawn& operator=(const PlayerRespawn&) = delete;

    // A new play: no respawn step, no blink, no item status.
    void reset();
    // The record to resume from, once: none the second time or for a new play.
    std::unique_ptr<GameProgressSaveData> takeRecord();
    // Restores the rabbit, the game body's state and the respawn point from the record.
    void resume(const GameProgressSaveData& record);

    // Puts the rabbit back on its respawn step (the begin step without one) with the items of the
    // respawn status; from an interruption (a resumed play) without the blink or the camera.
    void respawn(bool fromInterruption = false);
    // Stores a respawnable step and the rabbit's offset on it, held within the step's rim.
    void updatePoint(StepData& step);
    StepData* step() const { return step_; }
    std::int32_t stepUniqueId() const;
    const std::optional<Point>& point() const { return point_; }

    const PlayerRespawnStatus& status() const { return status_; }
    void setStatus(PlayerRespawnStatus status) { status_ = std::move(status); }

    int blinkTime() const { return blinkTime_; }
    // One step of the blink: true while it runs.
    bool blinkStep();
    void endBlink() { blinkTime_ = 0; }

private:
    Player& rabbit_;
    std::unique_ptr<GameProgressSaveData> record_;
    StepData* step_ = nullptr;
    std::optional<Point> point_;
    int blinkTime_ = 0;
    PlayerRespawnStatus status_;
};

}  // namespace rabbit
