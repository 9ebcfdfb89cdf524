// LevelAlternativeData: which step type (and subtype) a record type is built as instead.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace rabbit {

class LevelAlternativeData {
public:
    // Enters every alternative record in array order; a later record with the same target
    // replaces the earlier one. A value that is not an array of objects is refused
    // (JsonConvert::Mismatch, naming the record's index and member).
    void readDataArray(const nlohmann::json& records);
    // A target subtype of 0 or less is the type's wildcard entry.
    void setAlternativeType(const std::string& targetType, std::int32_t targetSubType,
                            std::optional<std::string> alternativeType, std::int32_t alternativeSubType = 1);

    // The exact entry's type when that entry exists (an exact entry without a type hides the
    // wildcard), else the wildcard's, else nothing.
    std::optional<std::string> getAlternativeType(const std::string& type, std::int32_t subType) const;
    // The subtype from the same entry; 1 when neither exists.
    std::int32_t getAlternativeSubTypeNumber(const std::string& type, std::int32_t subType) const;
    bool hasAlternative(const std::string& type, std::int32_t subType) const;

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::optional<std::string> type;
        std::int32_t subType = 1;
    };
    static std::string key(const std::string& type, std::int32_t subType);
    const Entry* find(const std::string& type, std::int32_t subType) const;

    std::map<std::string, Entry> entries_;
};

}  // namespace rabbit
