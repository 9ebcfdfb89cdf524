/*
 * Works out scale, used pixels and logical views for a screen size, and publishes them through
 * apply. compute chooses the view from the screen's shape, while keepingView holds an earlier view
 * and changes only scale and size. Neither touches the run until apply is called.
 */
#include "core/ScreenFit.h"

#include <algorithm>
#include <cmath>

#include "core/Terminal.h"

namespace rabbit {

ScreenFit ScreenFit::compute(std::uint32_t W, std::uint32_t H) {
    ScreenFit fit;
    fit.width = W;
    fit.height = H;
    double r = static_cast<double>(W) / H;
    if (r < NARROWEST_RATIO) {
        // Too narrow: the width sets the scale and the height is cut. A 640 by 1280 screen uses
        // 1147 rows.
        fit.contentScaleFactor = W / double(AppInfo::STAGE_MIN_WIDTH);
        // The height the 714 × 1280 area takes at that scale.
        fit.height = static_cast<std::uint32_t>(std::floor(W / 8.925 * 16));
        fit.logicalWidth = AppInfo::STAGE_MIN_WIDTH;
    } else if (r > WIDEST_RATIO) {
        fit.contentScaleFactor = H / double(AppInfo::STAGE_HEIGHT);
        // Too wide: 1000 by 1000 uses 750 columns at scale 0.78125, which shows 960 units.
        fit.width = static_cast<std::uint32_t>(std::floor(H / 4.0 * 3));
        fit.logicalWidth = AppInfo::STAGE_MAX_WIDTH;
    } else {
        fit.contentScaleFactor = H / double(AppInfo::STAGE_HEIGHT);
        fit.logicalWidth = W / fit.contentScaleFactor;
    }
    double min = AppInfo::STAGE_MIN_WIDTH, max = AppInfo::STAGE_MAX_WIDTH, h = AppInfo::STAGE_HEIGHT;
    fit.minView = {0, 0, min, h};
    fit.maxView = {-(max - min) / 2, 0, max, h};
    // Centred on the 714-wide area: 1080 by 1920 shows 720 units, starting at -3.
    fit.currentView = {(min - fit.logicalWidth) / 2, 0, fit.logicalWidth, h};
    return fit;
}

ScreenFit ScreenFit::keepingView(const ScreenFit& start, std::uint32_t W, std::uint32_t H) {
    ScreenFit fit = start;
    const double logicalHeight = AppInfo::STAGE_HEIGHT;
    // A 720-wide view on 1200 by 1200 takes min(1.667, 0.9375), so 675 by 1200 pixels are used.
    fit.contentScaleFactor = std::min(W / start.logicalWidth, H / logicalHeight);
    // Rounded down as at start, with a margin against the last bit of a product that is whole.
    auto pixels = [](double v, std::uint32_t most) {
        return std::min(most, static_cast<std::uint32_t>(std::floor(v + 1e-6)));
    };
    fit.width = pixels(start.logicalWidth * fit.contentScaleFactor, W);
    fit.height = pixels(logicalHeight * fit.contentScaleFactor, H);
    return fit;
}

void ScreenFit::apply() const {
    Terminal::contentScaleFactor = contentScaleFactor;
    Terminal::width = width;
    Terminal::height = height;
    AppInfo::minView = minView;
    AppInfo::maxView = maxView;
    AppInfo::currentView = currentView;
}

}  // namespace rabbit
