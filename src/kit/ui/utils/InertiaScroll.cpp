/*
 * Picks the next velocity by where the offset lies: for 0..100, 120 gives -2, -30 gives 3, and
 * inside it 11 becomes 10.
 */
#include "ui/utils/InertiaScroll.h"

namespace rabbit {

double InertiaScroll::glide(double offset, double velocity, double low, double high) {
    if (offset < low) return (low - offset) / OVERSHOOT_RETURN;
    if (offset > high) return (high - offset) / OVERSHOOT_RETURN;
    return velocity / SLOWDOWN;
}

}  // namespace rabbit
