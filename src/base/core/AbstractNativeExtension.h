// AbstractNativeExtension: the base of a wrapper around one native extension: opens its context
// and forwards named calls, on Android and iOS only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/native/ExtensionContext.h"
#include "platform/runtime/EventDispatcher.h"

namespace rabbit {

class AbstractNativeExtension : public platform::EventDispatcher {
public:
    // What every call answers off Android and iOS.
    static constexpr const char* NOT_SUPPORTED_DEVICE = "not supported device";

    // Opens the extension's context (with an empty context type) on every system. The system is
    // told by the runtime's OS description: Android when it contains "Linux", iOS "iPhone".
    explicit AbstractNativeExtension(const std::string& id, const std::string& osDescription);
    ~AbstractNativeExtension() override = default;

    void log(const std::string& text) { call("log", {text}); }
    bool isDebugMode();
    void setDebugMode(bool on) { call("setDebugMode", {on}); }

    bool isAndroid() const { return android_; }
    bool isIOS() const { return ios_; }

protected:
    // The native function's answer, or NOT_SUPPORTED_DEVICE (nothing called) elsewhere.
    nlohmann::json call(const std::string& functionName, const std::vector<nlohmann::json>& arguments = {});
    platform::ExtensionContext& context() const { return *context_; }

private:
    std::shared_ptr<platform::ExtensionContext> context_;
    bool android_;
    bool ios_;
};

}  // namespace rabbit
