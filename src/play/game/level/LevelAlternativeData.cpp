/*
 * Keeps a table from a step type and subtype to its replacement. readDataArray converts each
 * record and enters it through setAlternativeType, and the getters look it up through find.
 * Storing and searching both build their text key with key, so the two sides agree on what counts
 * as a wildcard.
 */
#include "game/level/LevelAlternativeData.h"

#include "game/level/JsonConvert.h"

namespace rabbit {

std::string LevelAlternativeData::key(const std::string& type, std::int32_t subType) {
    // All subtypes of 0 or less share one key: "A" with -3 gives "A$0", while "A" with 2 gives
    // "A$2".
    return type + "$" + std::to_string(subType <= 0 ? 0 : subType);
}

void LevelAlternativeData::readDataArray(const nlohmann::json& records) {
    if (!records.is_array()) throw JsonConvert::Mismatch("expected an array, got " + JsonConvert::kindName(records));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        std::string where = "[" + std::to_string(i) + "]";
        if (!r.is_object()) throw JsonConvert::Mismatch(where + ": expected an object, got " + JsonConvert::kindName(r));
        // Moved on before each member is read, so the catch can name the one that failed, as in
        // "[2].alternativeType: expected a text, got an array".
        const char* member = "targetType";
        try {
            std::string target;
            if (auto t = r.find("targetType"); t != r.end()) target = JsonConvert::requireText(*t).value_or("");
            member = "targetSubTypeNumber";
            std::int32_t targetSub = 0;
            if (auto s = r.find("targetSubTypeNumber"); s != r.end()) targetSub = JsonConvert::requireInt(*s);
            member = "alternativeType";
            // Absent or null leaves this empty, yet the record is still entered and can hide the
            // wildcard.
            std::optional<std::string> alt;
            if (auto a = r.find("alternativeType"); a != r.end()) alt = JsonConvert::requireText(*a);
            member = "alternativeSubTypeNumber";
            std::int32_t altSub = 1;
            if (auto s = r.find("alternativeSubTypeNumber"); s != r.end()) altSub = JsonConvert::requireInt(*s);
            // Reached only once all four members are read, so a refused record adds nothing;
            // records before it stay entered.
            setAlternativeType(target, targetSub, alt, altSub);
        } catch (const JsonConvert::Mismatch& e) {
            throw JsonConvert::Mismatch(where + "." + member + ": " + e.what());
        }
    }
}

void LevelAlternativeData::setAlternativeType(const std::string& targetType, std::int32_t targetSubType,
                                              std::optional<std::string> alternativeType,
                                              std::int32_t alternativeSubType) {
    entries_[key(targetType, targetSubType)] = Entry{std::move(alternativeType), alternativeSubType};
}

// Tries the exact key, then the wildcard. With only "A$0" entered, "A" with 5 finds that entry.
// The pointer refers into the map, so it is good only while the entry exists.
const LevelAlternativeData::Entry* LevelAlternativeData::find(const std::string& type, std::int32_t subType) const {
    if (auto it = entries_.find(key(type, subType)); it != entries_.end()) return &it->second;
    if (auto it = entries_.find(key(type, 0)); it != entries_.end()) return &it->second;
    return nullptr;
}

std::optional<std::string> LevelAlternativeData::getAlternativeType(const std::string& type,
                                                                    std::int32_t subType) const {
    const Entry* e = find(type, subType);
    return e ? e->type : std::nullopt;
}

std::int32_t LevelAlternativeData::getAlternativeSubTypeNumber(const std::string& type, std::int32_t subType) const {
    const Entry* e = find(type, subType);
    // An entry without a type still gives its own subtype here, although hasAlternative is false
    // for it.
    return e ? e->subType : 1;
}

bool LevelAlternativeData::hasAlternative(const std::string& type, std::int32_t subType) const {
    return getAlternativeType(type, subType).has_value();
}

}  // namespace rabbit
