/*
 * Draws and combines pictures pixel by pixel. roundedRectBitmap turns each pixel's signed distance
 * from the outline into an alpha coverage and a choice between border and fill. drawOver blends
 * one picture over another and writes the result back with straight alpha.
 */
#include "utils/roundedRectBitmap.h"

#include <algorithm>
#include <cmath>

namespace rabbit {

namespace {

// How far (pixels) the point lies inside the rounded rectangle; negative outside.
double insideBy(double px, double py, double w, double h, double r) {
    // The nearest point of the inner rectangle whose corners are the arc centres. For 100 × 100
    // and r = 10, the point (0.5, 0.5) has the centre (10, 10) at distance 13.4, so it lies 3.4
    // outside.
    const double cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
    const double dx = px - cx, dy = py - cy;
    // Within the inner rectangle that distance is 0 and says nothing about depth, so the nearest
    // side is used.
    if (dx == 0 && dy == 0) return std::min({px, py, w - px, h - py});
    return r - std::hypot(dx, dy);
}

// Scales the colour's own alpha and leaves its channels alone, as straight alpha needs: alpha 128
// at coverage 0.5 gives 64.
std::uint32_t withAlpha(std::uint32_t argb, double coverage) {
    const double a = ((argb >> 24) & 0xFF) * std::clamp(coverage, 0.0, 1.0);
    return (static_cast<std::uint32_t>(std::lround(a)) << 24) | (argb & 0xFFFFFF);
}

}  // namespace

platform::BitmapData roundedRectBitmap(int width, int height, double radius, std::uint32_t argb, double borderWidth,
                                       std::uint32_t borderArgb) {
    platform::BitmapData bitmap(width, height, 0);
    // Half the shorter side is the largest radius that fits, 20 for 100 × 40. It also keeps r <= w
    // - r and r <= h - r, which std::clamp in insideBy requires.
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double d = insideBy(x + 0.5, y + 0.5, width, height, r);
            if (d <= -0.5) continue;
            // The edge fades over one pixel: a centre on the outline (d = 0) gets coverage 0.5,
            // one half a pixel inside gets 1.
            const double coverage = std::min(1.0, d + 0.5);
            const bool border = borderWidth > 0 && d < borderWidth;
            bitmap.setPixel32(x, y, withAlpha(border ? borderArgb : argb, coverage));
        }
    return bitmap;
}

void drawOver(platform::BitmapData& base, const platform::BitmapData& top, int x0, int y0) {
    for (int y = 0; y < top.height(); ++y)
        for (int x = 0; x < top.width(); ++x) {
            const int bx = x0 + x, by = y0 + y;
            if (bx < 0 || by < 0 || bx >= base.width() || by >= base.height()) continue;
            const std::uint32_t t = top.getPixel32(x, y);
            const double ta = ((t >> 24) & 0xFF) / 255.0;
            if (ta <= 0) continue;
            const std::uint32_t b = base.getPixel32(bx, by);
            const double ba = ((b >> 24) & 0xFF) / 255.0;
            const double outA = ta + ba * (1 - ta);
            std::uint32_t out = static_cast<std::uint32_t>(std::lround(outA * 255)) << 24;
            for (int shift : {16, 8, 0}) {
                double tc = ((t >> shift) & 0xFF) / 255.0;
                // Premultiplied channels already carry their alpha; multiplying again would darken
                // them.
                if (!top.premultiplied()) tc *= ta;
                const double bc = ((b >> shift) & 0xFF) / 255.0 * ba;
                // Dividing by outA returns to straight alpha. White at alpha 128 over opaque black
                // gives an opaque grey of 128.
                const double c = outA > 0 ? (tc + bc * (1 - ta)) / outA : 0;
                out |= static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255)) << shift;
            }
            base.setPixel32(bx, by, out);
        }
}

}  // namespace rabbit
