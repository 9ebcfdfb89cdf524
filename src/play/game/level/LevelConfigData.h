// LevelConfigData: one configuration record: the step type and subtype it sets, and its values.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace rabbit {

class LevelConfigData {
public:
    // "targetType" (absent: no type, so it configures nothing) and "targetSubtypeNumber"
    // (lower-case t; absent: 0, every subtype). A record that is not an object, or whose target
    // is not a text or number, is refused (JsonConvert::Mismatch).
    static LevelConfigData parse(const nlohmann::json& object);

    const std::string& objectType() const { return objectType_; }
    std::int32_t subTypeNumber() const { return subTypeNumber_; }
    const nlohmann::json& data() const { return data_; }

private:
    std::string objectType_;
    std::int32_t subTypeNumber_ = 0;
    nlohmann::json data_ = nlohmann::json::object();
};

}  // namespace rabbit
