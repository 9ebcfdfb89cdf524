// ParsingData: one map record of a level file while it is read: its type, its editor location
// and its properties (every other key).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace rabbit {

class ParsingData {
public:
    static constexpr const char* TYPE_COMMON = "common";

    // Reads a map record; an absent "type" is "normal", absent locations 0. A record that is not
    // an object, or a type or location of the wrong kind, is a JsonConvert::Mismatch naming
    // the member.
    static ParsingData read(const nlohmann::json& record);

    bool isStepRecord() const;

    std::string type;
    double locationX = 0;
    double locationY = 0;
    nlohmann::json properties = nlohmann::json::object();
};

}  // namespace rabbit
