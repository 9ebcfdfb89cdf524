// timeToString: seconds as minutes, a colon and two-digit seconds ("2:05"), rounded up to a
// whole second.
#pragma once

#include <string>

namespace rabbit {

std::string timeToString(double seconds);

}  // namespace rabbit
