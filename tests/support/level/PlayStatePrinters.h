// Prints the game body's and the rabbit's states by name in the tests' failure messages.
#pragma once

#include <ostream>

#include "game/GameBodyState.h"
#include "game/actor/player/PlayerState.h"

namespace rabbit {

inline void PrintTo(GameBodyState state, std::ostream* out) { *out << gameBodyStateName(state); }
inline void PrintTo(PlayerState state, std::ostream* out) { *out << playerStateName(state); }

}  // namespace rabbit
