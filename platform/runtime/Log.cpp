#include "platform/runtime/Log.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/files/Settings.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, 4> LEVEL_NAMES{"error", "warning", "info", "debug"};

// The loopback test servers run on threads of their own; the threshold is read from any of them.
std::atomic<Log::Level>& threshold() {
    static std::atomic<Log::Level> level{Log::DEFAULT_LEVEL};
    return level;
}

Log::Sink& sink() {
    static Log::Sink s;
    return s;
}

}  // namespace

bool Log::enabled(Level level) { return static_cast<int>(level) <= static_cast<int>(threshold().load()); }

void Log::write(Level level, std::string_view line) {
    if (!enabled(level)) return;
    if (sink()) {
        sink()(level, std::string(line));
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

Log::Level Log::level() { return threshold().load(); }

void Log::setLevel(Level level) { threshold().store(level); }

void Log::applySettings() {
    std::optional<std::string> text;
    try {
        text = Settings::find(LEVEL_SETTING);
    } catch (const std::exception& e) {
        // A broken config file is reported by whoever needs a setting next; the log carries on.
        warning("[Log] " + std::string(e.what()));
        return;
    }
    if (!text) return;
    if (auto parsed = parseLevel(*text)) {
        setLevel(*parsed);
        return;
    }
    // The value itself is not echoed: settings are never logged.
    warning("[Log] the setting " + std::string(LEVEL_SETTING) +
            " names no level (error, warning, info or debug); logging at " + std::string(levelName(level())));
}

std::optional<Log::Level> Log::parseLevel(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (std::size_t i = 0; i < LEVEL_NAMES.size(); ++i) {
        if (lower == LEVEL_NAMES[i]) return static_cast<Level>(i);
    }
    return std::nullopt;
}

std::string_view Log::levelName(Level level) { return LEVEL_NAMES.at(static_cast<std::size_t>(level)); }

Log::Sink Log::setSink(Sink s) {
    Sink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

}  // namespace platform
