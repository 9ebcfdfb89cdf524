// SleepEndState: the rabbit waking up, deaf to input until it is up.
#pragma once

#include "scene/title/rabbit/AnimationState.h"
#include "scene/title/rabbit/SleepSwitcher.h"

namespace rabbit {

class SleepEndState : public AnimationState {
public:
    explicit SleepEndState(SleepSwitcher switcher);
    void initialize() override;
    void view_sequenceEndHandler() override;

private:
    SleepSwitcher switcher_;
};

}  // namespace rabbit
