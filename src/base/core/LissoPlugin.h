// LissoPlugin: the wrapper of the advertising and conversion-tracking extension: one method per
// native function, and its status notices turned into LissoPluginEvents dispatched on it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/AbstractNativeExtension.h"
#include "core/GetBuild.h"

namespace rabbit {

class LissoPlugin : public AbstractNativeExtension {
public:
    // The setting that holds the extension's identifier (a reverse-domain text).
    static constexpr const char* EXTENSION_ID_SETTING = "LISSO_EXTENSION_ID";
    static constexpr const char* DEFAULT_EXTENSION_ID = "com.lissovane.extension.LissoPlugin";

    static constexpr const char* LTV_PARAM_SKU = "LTV_PARAM_SKU";
    static constexpr const char* LTV_PARAM_PRICE = "LTV_PARAM_PRICE";
    static constexpr const char* LTV_PARAM_QUANTITY = "LTV_PARAM_QUANTITY";
    static constexpr const char* LTV_PARAM_CURRENCY = "LTV_PARAM_CURRENCY";
    static constexpr const char* AD_TYPE_ICON = "ICON";
    static constexpr const char* AD_TYPE_BANNER = "BANNER";
    static constexpr const char* AD_TYPE_POPUP = "POPUP";

    // Lifetime-value parameters, passed in this order as name, value, name, value ...
    using LtvParams = std::vector<std::pair<std::string, nlohmann::json>>;

    explicit LissoPlugin(const std::string& osDescription = GetBuild::machineOsDescription());
    ~LissoPlugin() override;

    nlohmann::json sendConversion(const std::string& viewerId) { return call("sendConversion", {viewerId}); }
    nlohmann::json sendSession() { return call("sendSession"); }
    nlohmann::json sendLtv(std::int32_t cvPoint, const LtvParams& params);
    nlohmann::json sendEvent(std::int32_t eventId, const std::string& action, const std::string& label,
                             const std::string& orderId, const std::string& sku, const std::string& itemName,
                             double price, std::int32_t quantity, const std::string& currency);
    nlohmann::json showAd(const std::string& type, std::int32_t showId) { return call("showAd", {type, showId}); }
    nlohmann::json sendMeasurementAd(std::int32_t adId) { return call("sendMeasurementAd", {adId}); }

private:
    void onStatus(platform::Event& e);
    platform::EventDispatcher::ListenerId statusListener_ = 0;
};

}  // namespace rabbit
