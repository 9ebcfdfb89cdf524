/*
 * Passes lines and the sink on to the log; an empty sink is never wrapped, since calling it would
 * throw.
 */
#include "platform/runtime/Trace.h"

#include "platform/runtime/Log.h"

namespace platform {

void Trace::write(std::string_view line) { Log::info(line); }

void Trace::setSink(Sink s) {
    if (!s) {
        Log::setSink(nullptr);
        return;
    }
    Log::setSink([s = std::move(s)](Log::Level, const std::string& line) { s(line); });
}

}  // namespace platform
