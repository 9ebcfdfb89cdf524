/*
 * Looks programs up by name in the current context's own cache, handing out shared pointers, so a
 * replaced or removed program lives on while someone holds it.
 */
#include "platform/gpu/ProgramCache.h"

#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Error.h"

namespace platform {

ProgramCache& ProgramCache::current() {
    GpuContext* c = GpuContext::current();
    if (!c) throw Error::named("GpuError", "[ProgramCache] no GPU context");
    return c->programs();
}

std::shared_ptr<Program> ProgramCache::get(const std::string& name) const {
    auto it = programs_.find(name);
    return it == programs_.end() ? nullptr : it->second;
}

void ProgramCache::registerProgram(const std::string& name, std::shared_ptr<Program> program) {
    programs_[name] = std::move(program);
}

std::shared_ptr<Program> ProgramCache::getOrCreate(const std::string& name,
                                                   const std::function<std::shared_ptr<Program>()>& make) {
    auto it = programs_.find(name);
    if (it != programs_.end()) return it->second;
    // Stored only after the factory returns, so one that throws leaves no entry. A null result is
    // stored and returned from then on.
    auto p = make();
    programs_[name] = p;
    return p;
}

}  // namespace platform
