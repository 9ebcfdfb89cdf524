// ScreenFit: how the logical screen (714 to 960 units wide, 1280 high) is fitted to a device of
// W × H pixels: the content scale factor, the used size (one of the two may be cut, the rest is
// letterboxed) and the three logical views.
#pragma once

#include <cstdint>

#include "core/AppInfo.h"

namespace rabbit {

struct ScreenFit {
    // Below this width/height ratio the screen is narrower than the design area (714/1280).
    static constexpr double NARROWEST_RATIO = 0.5578125;
    // Above this ratio the used width is cut to three quarters of the height.
    static constexpr double WIDEST_RATIO = 0.75;

    double contentScaleFactor = 1;
    // The used size in pixels.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The logical width the device shows, 714 to 960.
    double logicalWidth = 0;
    AppInfo::View minView;
    AppInfo::View maxView;
    AppInfo::View currentView;

    static ScreenFit compute(std::uint32_t fullWidth, std::uint32_t fullHeight);
    // The fit of `start`'s logical view to a screen that changed its size (a window resized or
    // maximised): the views stay, so the scene laid out for them needs nothing new; the scale is
    // the largest that shows the whole view, and the rest is letterboxed.
    static ScreenFit keepingView(const ScreenFit& start, std::uint32_t fullWidth, std::uint32_t fullHeight);
    // Writes the fit into Terminal (content scale factor, used size) and AppInfo (the views).
    void apply() const;
};

}  // namespace rabbit
