// PettingState: the rabbit stroked on the head: it leans after the finger and squashes when
// stroked downward, until the finger lifts.
#pragma once

#include "scene/title/rabbit/AreaSelectBaseState.h"

namespace rabbit {

class PettingState : public AreaSelectBaseState {
public:
    // Speed kept per frame, and lean and squash per unit of speed.
    static constexpr double FRICTION = 0.9;
    static constexpr double DEFORM_RATE = 0.004;

    PettingState();
    void initialize() override;
    void view_sequenceEndHandler() override;

protected:
    void upHandler_() override;
    void areaSelectUpdate_(TitleInputHolder& inputHolder) override;

private:
    double vx_ = 0, vy_ = 0;
};

}  // namespace rabbit
