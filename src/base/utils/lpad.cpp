/*
 * Both overloads pad the text numberText gives, so a text is normalised first: "007" with pad "0"
 * and length 2 becomes "7", then "07".
 */
#include "utils/lpad.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "utils/numberText.h"

namespace rabbit {

std::string lpad(double n, const std::string& pad, std::size_t length) {
    // An empty pad would never lengthen the text and the loop below would not end.
    if (pad.empty()) throw std::invalid_argument("[lpad] the pad text must not be empty");
    std::string t = numberText(n);
    while (t.size() < length) t = pad + t;
    return t;
}

std::string lpad(const std::string& n, const std::string& pad, std::size_t length) {
    if (n.empty()) return lpad(0.0, pad, length);
    char* end = nullptr;
    double v = std::strtod(n.c_str(), &end);
    // Trailing characters spoil the whole text: "12a" is padded as "NaN".
    if (end == n.c_str() || *end != '\0') v = std::numeric_limits<double>::quiet_NaN();
    return lpad(v, pad, length);
}

}  // namespace rabbit
