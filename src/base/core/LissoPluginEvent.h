// LissoPluginEvent: a status notice of the advertising extension: the advert list of a success,
// or the error text of anything else.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/runtime/Event.h"

namespace rabbit {

class LissoPluginEvent : public platform::Event {
public:
    static constexpr const char* SUCCESS = "REQUEST_AD_RESOUSES_SUCCESS";
    static constexpr const char* FAILED = "REQUEST_AD_RESOUSES_FAILED";
    // Keys of one advert entry.
    static constexpr const char* ADINFO_PARAM_ID = "ID";
    static constexpr const char* ADINFO_PARAM_TYPE = "TYPE";
    static constexpr const char* ADINFO_PARAM_PATH = "PATH";
    static constexpr const char* ADINFO_PARAM_PRIORITY = "PRIORITY";

    LissoPluginEvent(std::string type, nlohmann::json adInfo, std::optional<std::string> error)
        : platform::Event(std::move(type)), adInfo(std::move(adInfo)), error(std::move(error)) {}

    // The parsed advert list, or null.
    nlohmann::json adInfo;
    std::optional<std::string> error;
};

}  // namespace rabbit
