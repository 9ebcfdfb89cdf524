// CustomBlendMode: the three blend modes of the game's own, registered once at start-up with the
// 2D display library and chosen by name: additive lights and particles, multiplied darkness, and
// a mask that keeps the picture beneath where the drawn alpha is.
#pragma once

namespace rabbit {

class CustomBlendMode {
public:
    // source × source alpha + destination
    static constexpr const char* CUSTOM_ADD = "CUSTOM_ADD";
    // source × destination: black leaves black, white leaves the picture unchanged
    static constexpr const char* CUSTOM_MULTIPLY = "CUSTOM_MULTIPLY";
    // destination × source alpha
    static constexpr const char* CUSTOM_MASK = "CUSTOM_MASK";

    static void registerAll();
};

}  // namespace rabbit
