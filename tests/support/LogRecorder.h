// LogRecorder: catches the log's lines while it lives, then puts back the sink and threshold it found.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Log.h"

namespace testsupport {

class LogRecorder {
public:
    struct Line {
        platform::Log::Level level;
        std::string text;
    };

    // Records at the threshold in force, or at `level` when one is given.
    explicit LogRecorder(std::optional<platform::Log::Level> level = std::nullopt);
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    // The texts of every line, or of the lines of one level.
    std::vector<std::string> texts() const;
    std::vector<std::string> texts(platform::Log::Level level) const;
    // How many lines hold `fragment`.
    std::size_t count(std::string_view fragment) const;
    bool contains(std::string_view fragment) const { return count(fragment) > 0; }
    // Whether a line is exactly `line`.
    bool wrote(std::string_view line) const;
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    platform::Log::Sink previousSink_;
    platform::Log::Level previousLevel_;
};

}  // namespace testsupport
