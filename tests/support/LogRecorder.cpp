/*
 * Installs a capturing sink in the log on construction and answers queries over the captured
 * lines, oldest first.
 */
#include "support/LogRecorder.h"

namespace testsupport {

using platform::Log;

// The level is read before setLevel can change it, so the destructor restores the earlier one.
LogRecorder::LogRecorder(std::optional<Log::Level> level) : previousLevel_(Log::level()) {
    if (level) Log::setLevel(*level);
    previousSink_ = Log::setSink([this](Log::Level l, const std::string& text) { lines_.push_back({l, text}); });
}

LogRecorder::~LogRecorder() {
    // The sink holds a pointer to this object, so it must be replaced before lines_ is destroyed.
    Log::setSink(std::move(previousSink_));
    Log::setLevel(previousLevel_);
}

std::vector<std::string> LogRecorder::texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogRecorder::texts(Log::Level level) const {
    std::vector<std::string> out;
    for (const auto& l : lines_) {
        if (l.level == level) out.push_back(l.text);
    }
    return out;
}

bool LogRecorder::wrote(std::string_view line) const {
    for (const auto& l : lines_) {
        if (l.text == line) return true;
    }
    return false;
}

std::size_t LogRecorder::count(std::string_view fragment) const {
    std::size_t n = 0;
    for (const auto& l : lines_) {
        // A line counts once, however often the fragment occurs in it.
        if (l.text.find(fragment) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace testsupport
