// SleepSwitcher: one sleep's place, its four sequences and the state the rabbit wakes into.
#pragma once

#include <memory>
#include <string>

#include "scene/title/rabbit/AnimationStatePlaceKind.h"

namespace rabbit {

class AnimationState;

class SleepSwitcher {
public:
    explicit SleepSwitcher(AnimationStatePlaceKind placeKind);

    AnimationStatePlaceKind placeKind() const { return placeKind_; }
    const std::string& labelDrowsy() const { return labelDrowsy_; }
    const std::string& labelSleep() const { return labelSleep_; }
    const std::string& labelSleepLoop() const { return labelSleepLoop_; }
    const std::string& labelSleepEnd() const { return labelSleepEnd_; }
    // A new state to wake into: smiling at the title, standing on the main step.
    std::shared_ptr<AnimationState> nextState() const;

private:
    AnimationStatePlaceKind placeKind_;
    std::string labelDrowsy_, labelSleep_, labelSleepLoop_, labelSleepEnd_;
};

}  // namespace rabbit
