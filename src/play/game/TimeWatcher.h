// TimeWatcher: marks around the phases of a fixed step, where a profiler can hook in; they do
// nothing by themselves.
#pragma once

#include <string_view>

namespace rabbit {

class TimeWatcher {
public:
    TimeWatcher() = delete;
    static void start(std::string_view) {}
    static void end(std::string_view) {}
};

}  // namespace rabbit
