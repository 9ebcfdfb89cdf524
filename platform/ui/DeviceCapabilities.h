// DeviceCapabilities: what the UI kit knows of the screen: its dots per inch (the display's,
// the setting RABBIT_SCREEN_DPI, or 160 without either) and sizes in inches.
#pragma once

namespace platform {

class DeviceCapabilities {
public:
    static constexpr double DEFAULT_DPI = 160.0;

    // The setting SCREEN_DPI wins; then a value set by code; then the current GPU context's
    // display; then DEFAULT_DPI.
    static double dpi();
    // Sets (or, with 0, clears) the value code gives.
    static void setDpi(double dpi);
    static double screenInches(double pixels) { return pixels / dpi(); }
};

}  // namespace platform
