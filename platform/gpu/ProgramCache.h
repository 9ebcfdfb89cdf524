// ProgramCache: the programs of one GPU context by name, shared by everything that draws on it
// (the display trees' own programs, filters, the game's shader effects).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gpu/Program.h"

namespace platform {

class ProgramCache {
public:
    // The cache of the current context; throws an Error named "GpuError" when there is none.
    static ProgramCache& current();

    bool has(const std::string& name) const { return programs_.count(name) > 0; }
    // The program of that name, or null.
    std::shared_ptr<Program> get(const std::string& name) const;
    // Registers (or replaces) a program under a name.
    void registerProgram(const std::string& name, std::shared_ptr<Program> program);
    // The cached program, or the one the factory makes, registered under the name.
    std::shared_ptr<Program> getOrCreate(const std::string& name, const std::function<std::shared_ptr<Program>()>& make);
    void remove(const std::string& name) { programs_.erase(name); }
    void clear() { programs_.clear(); }
    std::size_t size() const { return programs_.size(); }

private:
    std::map<std::string, std::shared_ptr<Program>> programs_;
};

}  // namespace platform
