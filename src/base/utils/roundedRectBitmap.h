// roundedRectBitmap: a filled rounded rectangle drawn by code (straight alpha, smoothed edges),
// for the pictures the program carries itself: popups, badges and buttons that need no asset.
#pragma once

#include <cstdint>

#include "platform/gpu/BitmapData.h"

namespace rabbit {

// A width × height picture of one colour (0xAARRGGBB) with corners of the given radius and an
// optional border of `borderWidth` pixels in `borderArgb` inside its edge.
platform::BitmapData roundedRectBitmap(int width, int height, double radius, std::uint32_t argb,
                                       double borderWidth = 0, std::uint32_t borderArgb = 0);

// Lays `top` (straight or premultiplied alpha) over `base` (straight alpha) with its top-left
// corner at (x, y), clipped to `base`.
void drawOver(platform::BitmapData& base, const platform::BitmapData& top, int x, int y);

}  // namespace rabbit
