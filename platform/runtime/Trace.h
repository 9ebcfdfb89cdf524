// Trace: the diagnostic trace, one line per call ("[ClassName] what happened"). Lines go to
// stderr; tests can catch them instead. Never pass a secret to it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class Trace {
public:
    Trace() = delete;

    using Sink = std::function<void(const std::string& line)>;

    static void write(std::string_view line);

    // Sends every line to `sink` instead of stderr until replaced; nullptr restores stderr.
    static void setSink(Sink sink);
};

}  // namespace platform
