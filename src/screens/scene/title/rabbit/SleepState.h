// SleepState: the rabbit dozing off and falling asleep; woken at the title at once, on the main
// step straight into standing while drowsy, or after the sleep sequence has finished.
#pragma once

#include "scene/title/rabbit/SleepBaseState.h"

namespace rabbit {

class SleepState : public SleepBaseState {
public:
    explicit SleepState(AnimationStatePlaceKind placeKind);
    void initialize() override;
    void view_sequenceEndHandler() override;
    bool isDrowsy() const { return isDrowsy_; }
    bool awakeBook() const { return awakeBook_; }

protected:
    void anyInputHandler() override;

private:
    bool isDrowsy_ = true;
    bool awakeBook_ = false;
};

}  // namespace rabbit
