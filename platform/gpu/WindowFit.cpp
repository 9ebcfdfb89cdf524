/*
 * Scales a window size down by one common factor so it fits a given area.
 */
#include "platform/gpu/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::pair<int, int> WindowFit::within(int width, int height, int maxWidth, int maxHeight) {
    if (maxWidth <= 0 || maxHeight <= 0 || (width <= maxWidth && height <= maxHeight)) return {width, height};
    // The tighter side decides: 2000 x 1000 in 1000 x 800 gives min(0.5, 0.8), so 1000 x 500.
    const double scale = std::min(double(maxWidth) / width, double(maxHeight) / height);
    auto side = [scale](int v, int most) { return std::clamp(static_cast<int>(std::floor(v * scale)), 1, most); };
    return {side(width, maxWidth), side(height, maxHeight)};
}

}  // namespace platform
