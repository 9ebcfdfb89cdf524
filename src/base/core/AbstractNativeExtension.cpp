/*
 * Forwards calls to a native extension context only if the OS description contained "Linux" or
 * "iPhone"; elsewhere `call` returns NOT_SUPPORTED_DEVICE.
 */
#include "core/AbstractNativeExtension.h"

namespace rabbit {

AbstractNativeExtension::AbstractNativeExtension(const std::string& id, const std::string& osDescription)
    : context_(platform::ExtensionContext::open(id, "")),
      android_(osDescription.find("Linux") != std::string::npos),
      ios_(osDescription.find("iPhone") != std::string::npos) {}

nlohmann::json AbstractNativeExtension::call(const std::string& functionName,
                                             const std::vector<nlohmann::json>& arguments) {
    if (!android_ && !ios_) return NOT_SUPPORTED_DEVICE;
    return context_->call(functionName, arguments);
}

bool AbstractNativeExtension::isDebugMode() {
    auto answer = call("getDebugMode");
    // The type is tested first because get<bool>() throws on a non-boolean, and an extension may
    // answer with one.
    return answer.is_boolean() && answer.get<bool>();
}

}  // namespace rabbit
