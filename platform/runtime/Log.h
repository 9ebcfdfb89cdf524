// Log: the program's one diagnostic log, with levels; lines ("[ClassName] what happened") go to
// stderr, or to a sink that tests install. Never pass a secret to it.
//
// A line is written when its level is at or above the log's threshold (error is the most severe,
// debug the least); the threshold is info unless the setting LOG_LEVEL ("error", "warning",
// "info" or "debug") or `setLevel` says otherwise. Nothing that happens every frame is logged
// above debug. Lines are written as given, without a level tag, so the "[ClassName]" prefix
// stays the first thing on the line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Log {
public:
    Log() = delete;

    enum class Level { Error = 0, Warning = 1, Info = 2, Debug = 3 };

    // What a run logs unless told otherwise: everything but the debug lines.
    static constexpr Level DEFAULT_LEVEL = Level::Info;
    // The setting that moves the threshold (RABBIT_LOG_LEVEL in the environment).
    static constexpr std::string_view LEVEL_SETTING = "LOG_LEVEL";

    static void error(std::string_view line) { write(Level::Error, line); }
    static void warning(std::string_view line) { write(Level::Warning, line); }
    static void info(std::string_view line) { write(Level::Info, line); }
    static void debug(std::string_view line) { write(Level::Debug, line); }
    static void write(Level level, std::string_view line);

    // Whether a line of `level` would be written: callers test it before building a costly line.
    static bool enabled(Level level);

    static Level level();
    static void setLevel(Level level);
    // Sets the threshold from the LOG_LEVEL setting; an unset setting leaves DEFAULT_LEVEL, a value
    // that names no level, or a config file that cannot be read, logs a warning (naming the setting,
    // never its value) and keeps the threshold.
    static void applySettings();

    // "error", "warning", "info", "debug" in any letter case; nothing for any other text.
    static std::optional<Level> parseLevel(std::string_view text);
    static std::string_view levelName(Level level);

    using Sink = std::function<void(Level level, const std::string& line)>;
    // Sends the lines that pass the threshold to `sink` instead of stderr until replaced; nullptr
    // restores stderr. Returns the sink it replaces, so a scoped capture can put it back.
    static Sink setSink(Sink sink);
};

}  // namespace platform
