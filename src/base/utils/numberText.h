// numberText: a number written the way texts show numbers: whole numbers without a fraction
// ("7", "-12"), others in the shortest form that reads back the same ("3.5", "0.1").
#pragma once

#include <string>

namespace rabbit {

std::string numberText(double value);

}  // namespace rabbit
