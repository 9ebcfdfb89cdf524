// NullState: the title rabbit's stand-in before its first real state and after its end: it does nothing.
#pragma once

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class NullState : public AnimationState {
public:
    NullState();
};

}  // namespace rabbit
