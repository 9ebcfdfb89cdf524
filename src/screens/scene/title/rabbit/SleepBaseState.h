// SleepBaseState: the base of a sleeping rabbit: a press anywhere, the title tap and the title-back
// notice are all just "some input", which may wake it.
#pragma once

#include "scene/title/rabbit/AnimationState.h"
#include "scene/title/rabbit/SleepSwitcher.h"

namespace rabbit {

class SleepBaseState : public AnimationState {
public:
    explicit SleepBaseState(SleepSwitcher switcher);

    void downHandler(TitleInputHolder& inputHolder) override;
    void titleTapHandler() override;
    void titleBackHandler() override;
    const SleepSwitcher& switcher() const { return switcher_; }

protected:
    virtual void anyInputHandler() {}

    SleepSwitcher switcher_;
};

}  // namespace rabbit
