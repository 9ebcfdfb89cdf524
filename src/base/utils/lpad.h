// lpad: the decimal text of a number with a pad text put in front until it is at least a given
// number of characters long (a pad of several characters can overshoot).
#pragma once

#include <string>

namespace rabbit {

// Throws std::invalid_argument for an empty pad.
std::string lpad(double n, const std::string& pad, std::size_t length);
// A text is read as a number first, an empty text as 0.
std::string lpad(const std::string& n, const std::string& pad, std::size_t length);

}  // namespace rabbit
