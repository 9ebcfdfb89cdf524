// WindowFit: the size a window opens at when the one asked for does not fit the display's usable
// area (the screen less its panels): scaled down, keeping its ratio, so that the whole picture is
// on the screen instead of partly off it.
#pragma once

#include <utility>

namespace platform {

class WindowFit {
public:
    WindowFit() = delete;

    // `width` × `height` when it fits within `maxWidth` × `maxHeight` (or no area is known: a
    // side of 0 or less), else the largest size of the same ratio that does, each side at least 1.
    static std::pair<int, int> within(int width, int height, int maxWidth, int maxHeight);
};

}  // namespace platform
