// TailPullState: the tail pulled back like a slingshot: the drag to the left scrubs the pull
// sequence, and the release lets the rabbit jump or, pulled too little, lets go.
#pragma once

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class TailPullState : public AnimationState {
public:
    // Leftward drag from the press point for a full pull.
    static constexpr int TAIL_LENGTH = 150;
    // Frames scrubbed beyond the pull sequence's base frame.
    static constexpr int FRAME_LENGTH = 99;
    // Share of the gap between the pull and the shown rate closed per frame.
    static constexpr double RATE = 0.7;
    // The least rate that jumps.
    static constexpr double JUMP_RATE = 0.2;

    TailPullState();
    void initialize() override;
    double rate() const { return rate_; }

protected:
    void update_(TitleInputHolder& inputHolder) override;
    void upHandler_() override;

private:
    int baseFrame_ = 0;
    double rate_ = 0;
};

}  // namespace rabbit
