// ActorType: the shape names of actors, as the step hit tests compare them.
#pragma once

#include "game/actor/IActor.h"

namespace rabbit {

struct ActorType {
    static constexpr const char* CYLINDER = IActor::CYLINDER;
    static constexpr const char* RECTANGULAR = IActor::RECTANGULAR;
};

}  // namespace rabbit
