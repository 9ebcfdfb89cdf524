/*
 * Passes calls to the native extension as flat argument lists and turns its status notices into
 * plugin events. A success notice carries its level as parsed JSON; any other code carries the
 * level as plain text.
 */
#include "core/LissoPlugin.h"

#include "core/LissoPluginEvent.h"
#include "platform/codec/JsonReader.h"
#include "platform/files/Settings.h"

namespace rabbit {

LissoPlugin::LissoPlugin(const std::string& osDescription)
    : AbstractNativeExtension(platform::Settings::get(EXTENSION_ID_SETTING, DEFAULT_EXTENSION_ID), osDescription) {
    // The listener captures `this`, so the destructor must take it off the context, which is held
    // by a shared handle.
    statusListener_ = context().addEventListener(platform::ExtensionContext::STATUS,
                                                 [this](platform::Event& e) { onStatus(e); });
}

LissoPlugin::~LissoPlugin() { context().removeEventListener(statusListener_); }

void LissoPlugin::onStatus(platform::Event& e) {
    auto* status = e.dataAs<platform::ExtensionContext::Status>();
    if (!status) return;
    if (status->code == LissoPluginEvent::SUCCESS) {
        // A level that is not JSON carries no advert list.
        const bool readable = platform::JsonReader::depthOf(status->level) <= platform::JsonReader::MAX_DEPTH;
        LissoPluginEvent event(status->code, readable ? nlohmann::json::parse(status->level, nullptr, false) : nlohmann::json(nullptr),
                               std::nullopt);
        // Parsing runs without exceptions and marks malformed text as discarded; listeners get
        // null instead.
        if (event.adInfo.is_discarded()) event.adInfo = nullptr;
        dispatchEvent(event);
        return;
    }
    LissoPluginEvent event(status->code, nullptr, status->level);
    dispatchEvent(event);
}

// Flattens the pairs behind the point: 7 with {"LTV_PARAM_SKU", "a"} is sent as 7,
// "LTV_PARAM_SKU", "a". Empty params send the point alone.
nlohmann::json LissoPlugin::sendLtv(std::int32_t cvPoint, const LtvParams& params) {
    std::vector<nlohmann::json> args{cvPoint};
    for (auto& [name, value] : params) {
        args.emplace_back(name);
        args.push_back(value);
    }
    return call("sendLtv", args);
}

// The arguments carry no names, so their order is the contract with the native function.
nlohmann::json LissoPlugin::sendEvent(std::int32_t eventId, const std::string& action, const std::string& label,
                                      const std::string& orderId, const std::string& sku, const std::string& itemName,
                                      double price, std::int32_t quantity, const std::string& currency) {
    return call("sendEvent", {eventId, action, label, orderId, sku, itemName, price, quantity, currency});
}

}  // namespace rabbit
