/*
 * Settles the screen's dots per inch by trying its sources in turn; a setting that does not parse
 * to a positive number falls through like a missing one.
 */
#include "platform/ui/DeviceCapabilities.h"

#include <cstdlib>

#include "platform/files/Settings.h"
#include "platform/gpu/GpuContext.h"

namespace platform {

namespace {
double g_dpi = 0;
}

double DeviceCapabilities::dpi() {
    if (auto s = Settings::find("SCREEN_DPI")) {
        double v = std::atof(s->c_str());
        if (v > 0) return v;
    }
    if (g_dpi > 0) return g_dpi;
    if (GpuContext* c = GpuContext::current()) return c->screenDpi();
    return DEFAULT_DPI;
}

void DeviceCapabilities::setDpi(double dpi) { g_dpi = dpi > 0 ? dpi : 0; }

}  // namespace platform
