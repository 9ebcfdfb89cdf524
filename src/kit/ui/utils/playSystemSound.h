// playSystemSound: plays a sound effect of the system asset group by name; before that group
// exists (or without the sound) nothing is heard and the game goes on.
#pragma once

#include <string>

namespace rabbit {

void playSystemSound(const std::string& id);

}  // namespace rabbit
