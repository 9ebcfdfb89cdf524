/*
 * Formats a time as minutes and seconds, rounding both parts so that they carry together.
 */
#include "utils/timeToString.h"

#include <cmath>

#include "utils/numberText.h"

namespace rabbit {

std::string timeToString(double time) {
    // Adding one second before the division carries with the rounded seconds: 59.5 gives ceil(60.5
    // / 60) - 1 = 1 and seconds 00, so "1:00".
    double minutes = std::ceil((time + 1) / 60) - 1;
    std::string secs = "0" + numberText(std::fmod(std::ceil(time), 60));
    return numberText(minutes) + ":" + secs.substr(secs.size() - 2);
}

}  // namespace rabbit
