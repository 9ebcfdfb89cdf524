// SleepProgressState: the rabbit sound asleep, until some input wakes it.
#pragma once

#include "scene/title/rabbit/SleepBaseState.h"

namespace rabbit {

class SleepProgressState : public SleepBaseState {
public:
    // `awake`: an input came while it fell asleep, so it wakes at once.
    SleepProgressState(SleepSwitcher switcher, bool awake);
    void initialize() override;
    void view_sequenceEndHandler() override;

protected:
    void anyInputHandler() override;

private:
    bool awake_;
};

}  // namespace rabbit
