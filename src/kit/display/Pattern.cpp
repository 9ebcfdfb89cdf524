/*
 * Picks the loading rabbit: usually a fixed one, at SPECIAL_RATE one of three specials.
 */
#include "display/Pattern.h"

#include <algorithm>

#include "utils/MathEx.h"

namespace rabbit {

const Pattern Pattern::NORMAL{"USAGI_0001", "run_quadruped_l"};
const std::vector<Pattern> Pattern::SPECIAL{
    {"USAGI_0012", "wait_l"}, {"USAGI_0011", "run_quadruped_l"}, {"USAGI_0041", "run_quadruped_l"}};

const Pattern& Pattern::getPattern() {
    if (MathEx::random() < SPECIAL_RATE) {
        // A draw of 0.5 gives 1.5, hence index 1; the clamp keeps a draw of 1.0 inside the list.
        const auto i = static_cast<std::size_t>(MathEx::random() * static_cast<double>(SPECIAL.size()));
        return SPECIAL[std::min(i, SPECIAL.size() - 1)];
    }
    return NORMAL;
}

}  // namespace rabbit
