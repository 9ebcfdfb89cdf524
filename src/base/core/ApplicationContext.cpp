/*
 * Keeps a chain of nested contexts through one global pointer, and ends a context's states in
 * reverse order of making.
 */
#include "core/ApplicationContext.h"

#include <stdexcept>

namespace rabbit {

namespace {
ApplicationContext* g_current = nullptr;
}  // namespace

ApplicationContext::ApplicationContext() : previous_(g_current) { g_current = this; }

ApplicationContext::~ApplicationContext() {
    // Runs while this context may still be current, so ending states can reach it.
    end();
    if (g_current == this) g_current = previous_;
}

ApplicationContext& ApplicationContext::current() {
    if (!g_current) throw std::logic_error("[ApplicationContext] no application context exists: the run makes one");
    return *g_current;
}

bool ApplicationContext::exists() { return g_current != nullptr; }

void ApplicationContext::checkOpen(const std::type_info& type) const {
    if (ended_)
        throw std::logic_error(std::string("[ApplicationContext] a run state is asked for after its run ended: ") + type.name());
}

void ApplicationContext::end() {
    // Newest first: a state made while another was in use may refer to it.
    while (!states_.empty()) {
        // Taken off the list before it is destroyed, because its destructor may add states; the
        // loop then ends those too.
        auto last = std::move(states_.back());
        states_.pop_back();
        last.second.reset();
    }
    ended_ = true;
}

}  // namespace rabbit
