// Trace: the older name of the log's info lines, kept for code not yet moved to `Log`; every line
// goes through `Log` (its threshold, its sink). Never pass a secret to it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class Trace {
public:
    Trace() = delete;

    using Sink = std::function<void(const std::string& line)>;

    // Log::info(line).
    static void write(std::string_view line);

    // Log::setSink with a sink that drops the level; nullptr restores stderr.
    static void setSink(Sink sink);
};

}  // namespace platform
