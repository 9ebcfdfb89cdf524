/*
 * Reads three clocks one after another as milliseconds, so that two readings can be subtracted to
 * time a stretch.
 */
#include "FrameClock.h"

#include <time.h>

#include <chrono>

namespace benchsupport {

namespace {
double ms(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    // 2 s and 500,000 ns give 2000.5.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
}  // namespace

Span FrameClock::now() {
    using namespace std::chrono;
    return {ms(CLOCK_THREAD_CPUTIME_ID), ms(CLOCK_PROCESS_CPUTIME_ID),
            duration<double, std::milli>(steady_clock::now().time_since_epoch()).count()};
}

}  // namespace benchsupport
