/*
 * Holds one process-wide table from names to blend modes, filled with the built-in modes on first
 * use; lookups hand out raw pointers into it, and since entries are never erased or replaced here,
 * those pointers stay good.
 */
#include "platform/display/BlendMode.h"

#include <map>
#include <memory>

namespace platform {

namespace {

using F = BlendFactor;

std::map<std::string, std::unique_ptr<BlendMode>>& registry() {
    // Being a function-local static, the table is complete before the first caller sees it, even
    // during static initialisation.
    static std::map<std::string, std::unique_ptr<BlendMode>> modes = [] {
        std::map<std::string, std::unique_ptr<BlendMode>> m;
        auto add = [&](const char* n, F s, F d) { m[n] = std::make_unique<BlendMode>(n, s, d); };
        add(BlendMode::NONE, F::One, F::Zero);
        // Colours are already multiplied by alpha, hence One for the source: 0.5 at alpha 0.5 over
        // 1.0 gives 0.5 + 1.0 * 0.5 = 1.0.
        add(BlendMode::NORMAL, F::One, F::OneMinusSourceAlpha);
        add(BlendMode::ADD, F::One, F::One);
        add(BlendMode::MULTIPLY, F::DestinationColor, F::OneMinusSourceAlpha);
        add(BlendMode::SCREEN, F::One, F::OneMinusSourceColor);
        add(BlendMode::ERASE, F::Zero, F::OneMinusSourceAlpha);
        add(BlendMode::MASK, F::Zero, F::SourceAlpha);
        add(BlendMode::BELOW, F::OneMinusDestinationAlpha, F::DestinationAlpha);
        return m;
    }();
    return modes;
}

}  // namespace

void BlendMode::registerMode(const std::string& name, BlendFactor source, BlendFactor destination) {
    auto& modes = registry();
    auto it = modes.find(name);
    if (it != modes.end()) {
        // Objects hold pointers to modes: change the factors in place.
        it->second->source_ = source;
        it->second->destination_ = destination;
        return;
    }
    modes[name] = std::make_unique<BlendMode>(name, source, destination);
}

const BlendMode* BlendMode::get(const std::string& name) {
    auto& modes = registry();
    auto it = modes.find(name);
    return it == modes.end() ? nullptr : it->second.get();
}

}  // namespace platform
