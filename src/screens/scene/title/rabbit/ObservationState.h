// ObservationState: the rabbit's head following the finger that drags the area menu, scrubbed
// frame by frame through its watching sequence.
#pragma once

#include "scene/title/rabbit/AreaSelectBaseState.h"

namespace rabbit {

class ObservationState : public AreaSelectBaseState {
public:
    // A full turn of the head at this far from the press point.
    static constexpr double TURN_LENGTH = 200;
    // Frames on either side of the sequence's middle.
    static constexpr int FRAME_LENGTH = 99;
    // Share of the gap to the finger's turn closed per frame.
    static constexpr double RATE = 0.1;

    ObservationState();
    void initialize() override;
    void view_sequenceEndHandler() override;
    double rate() const { return rate_; }

protected:
    void areaSelectUpdate_(TitleInputHolder& inputHolder) override;
    void areaMenu_touchEndHandler_() override;

private:
    int baseFrame_ = 0;
    double rate_ = 0;
};

}  // namespace rabbit
