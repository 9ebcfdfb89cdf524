// EdgeState: the rabbit teetering on an edge of the main step, then walking to its centre.
#pragma once

#include <string>

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class EdgeState : public AnimationState {
public:
    EdgeState(std::string label, int moveStartFrame, int moveFrameLength);
    void initialize() override;
    void view_sequenceEndHandler() override;

protected:
    void update_(TitleInputHolder& inputHolder) override;

private:
    std::string label_;
    int moveStartFrame_;
    int moveFrameLength_;
    double dx_ = 0;
};

}  // namespace rabbit
