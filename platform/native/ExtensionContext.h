// ExtensionContext: a named native extension opened by its identifier: named function calls with
// JSON values in and out, and status notices (a code text and a level text) dispatched on it.
//
// Which backend opens a context is chosen by the opener; the default one opens the do-nothing
// context (this machine has no native extensions). Tests install their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/EventDispatcher.h"

namespace platform {

class ExtensionContext : public EventDispatcher {
public:
    // The type of the status notice; its payload is a Status.
    static constexpr const char* STATUS = "status";
    struct Status {
        std::string code;
        std::string level;
    };
    using Opener = std::function<std::shared_ptr<ExtensionContext>(const std::string& id, const std::string& type)>;

    ~ExtensionContext() override = default;

    // Calls the native function with the arguments, in order; returns what it answers.
    virtual nlohmann::json call(const std::string& functionName, const std::vector<nlohmann::json>& arguments) = 0;

    // Opens the extension through the current opener.
    static std::shared_ptr<ExtensionContext> open(const std::string& id, const std::string& type = "");
    // Replaces the opener; nullptr restores the default.
    static void setOpener(Opener opener);
};

// The context of a missing extension: every call answers null, no notice ever comes.
class NullExtensionContext : public ExtensionContext {
public:
    nlohmann::json call(const std::string&, const std::vector<nlohmann::json>&) override { return nullptr; }
};

}  // namespace platform
