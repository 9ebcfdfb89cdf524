// RecordFields: reads and writes the members of a local record's JSON object by one rule for
// every record: a missing or null member leaves a text, object or array null, an integer 0 and a
// boolean false; another number becomes 0 for null and not-a-number when missing; integers take
// the number cut to a whole 32-bit value. A member of the wrong JSON type is a damaged record:
// it throws a "TypeError" naming the record and the member.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace rabbit {

class RecordFields {
public:
    // `record` names the record in error messages ("DeviceStorage").
    RecordFields(const nlohmann::json& object, std::string record);

    std::optional<std::string> text(const char* key) const;
    // A JSON object, or null.
    nlohmann::json object(const char* key) const;
    // A JSON array, or null.
    nlohmann::json array(const char* key) const;
    std::int32_t integer(const char* key) const;
    bool boolean(const char* key) const;
    double number(const char* key) const;
    // An object whose members are all numbers, each cut to a whole 32-bit value; none when null.
    std::optional<std::map<std::string, std::int32_t>> integerMap(const char* key) const;

    // What a field writes: null for an absent text or map and for a number that is not one.
    static nlohmann::json textValue(const std::optional<std::string>& value);
    static nlohmann::json numberValue(double value);
    static nlohmann::json integerMapValue(const std::optional<std::map<std::string, std::int32_t>>& value);

    // A number cut to a whole 32-bit value as the runtime does it: towards zero, then wrapped
    // modulo 2^32; not-a-number and the infinities give 0.
    static std::int32_t toInt32(double value);

private:
    const nlohmann::json* find(const char* key) const;
    [[noreturn]] void wrongType(const char* key, const char* expected) const;

    const nlohmann::json& object_;
    std::string record_;
};

}  // namespace rabbit
