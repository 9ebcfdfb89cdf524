#include "utils/numberText.h"

#include <charconv>
#include <cmath>

namespace rabbit {

namespace {
// Beyond this, whole numbers are written with an exponent like any other large number.
constexpr double LARGEST_PLAIN_WHOLE_NUMBER = 1e21;
}  // namespace

std::string numberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";  // also -0
    char buf[64];
    std::to_chars_result r;
    if (value == std::trunc(value) && std::fabs(value) < LARGEST_PLAIN_WHOLE_NUMBER)
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
    else
        r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace rabbit
