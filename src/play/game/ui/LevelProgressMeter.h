// LevelProgressMeter: the stage screen's vertical track from the start (bottom) to the goal (top)
// with a rabbit marker showing how far the play has come.
#pragma once

#include <memory>

#include "platform/display/Sprite.h"

namespace platform {
class Image;
}

namespace rabbit {

class LevelProgressMeter : public platform::Sprite {
public:
    // Intervals of the track (13 pictures), their distance, and the start picture's extra drop.
    static constexpr int PATH_LINE_LENGTH = 12;
    static constexpr double PATH_INTERVAL = 30;
    static constexpr double PATH_START_OFFSET = 17;
    // The marker's y at the start picture: 12 × 30 + 17.
    static constexpr double TRACK_LENGTH = PATH_LINE_LENGTH * PATH_INTERVAL + PATH_START_OFFSET;

    static constexpr const char* GOAL = "GAME_GAUGE_GOAL";
    static constexpr const char* LINE = "GAME_GAUGE_LINE";
    static constexpr const char* START = "GAME_GAUGE_START";
    static constexpr const char* RABBIT = "GAME_GAUGE_RABBIT";

    LevelProgressMeter();

    // 0 at the start, 1 at the goal; values outside are held at the ends.
    void progress(double value);

    const std::shared_ptr<platform::Image>& currentPositionMarker() const { return marker_; }

private:
    std::shared_ptr<platform::Image> marker_;
};

}  // namespace rabbit
