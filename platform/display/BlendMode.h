// BlendMode: named pairs of blend factors (for premultiplied colours). Display objects choose one
// by name; "auto" takes the parent's. Modes can be registered at start-up ("subtract", the
// game's custom modes); registering a name again replaces its factors.
#pragma once

#include <string>

#include "platform/gpu/GpuTypes.h"

namespace platform {

class BlendMode {
public:
    static constexpr const char* AUTO = "auto";
    static constexpr const char* NONE = "none";
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* ADD = "add";
    static constexpr const char* MULTIPLY = "multiply";
    static constexpr const char* SCREEN = "screen";
    static constexpr const char* ERASE = "erase";
    static constexpr const char* MASK = "mask";
    static constexpr const char* BELOW = "below";

    static void registerMode(const std::string& name, BlendFactor source, BlendFactor destination);
    // The mode of that name, or null ("auto" is not a mode of its own).
    static const BlendMode* get(const std::string& name);
    static bool has(const std::string& name) { return get(name) != nullptr; }

    const std::string& name() const { return name_; }
    BlendFactor sourceFactor() const { return source_; }
    BlendFactor destinationFactor() const { return destination_; }

    BlendMode(std::string name, BlendFactor s, BlendFactor d) : name_(std::move(name)), source_(s), destination_(d) {}

private:
    std::string name_;
    BlendFactor source_;
    BlendFactor destination_;
};

}  // namespace platform
