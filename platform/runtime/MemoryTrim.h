// MemoryTrim: hands the allocator's free memory back to the system once a burst of work has
// settled. The C library keeps what a load frees (file bytes, decoded pictures before upload,
// the copies a decoder makes) in its heap for later allocations, so a screen that has loaded
// holds its loading's peak as resident memory; trimming after the burst gives those pages back.
// Cheap (a walk over the heap, a few milliseconds at most) and once per burst, never per call.
#pragma once

#include <cstdint>

namespace platform {

class MemoryTrim {
public:
    MemoryTrim() = delete;

    // How long the current loop must go without a request before the trim runs (loop time).
    static constexpr double SETTLE_MS = 250;

    // A trim once SETTLE_MS of the current loop's time has passed since the last request; many
    // requests in a burst make one trim. Without a loop it trims at once.
    static void request();
    // Trims now.
    static void now();
    // Trims made so far in the process.
    static std::uint64_t count();
};

}  // namespace platform
