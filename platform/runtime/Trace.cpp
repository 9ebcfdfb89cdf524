#include "platform/runtime/Trace.h"

#include <cstdio>

namespace platform {

namespace {

Trace::Sink& sink() {
    static Trace::Sink s;
    return s;
}

}  // namespace

void Trace::write(std::string_view line) {
    if (sink()) {
        sink()(std::string(line));
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void Trace::setSink(Sink s) { sink() = std::move(s); }

}  // namespace platform
