// LevelMapBuilder: writes level maps and the common configuration files ("JSON_CONFIG",
// "JSON_METADATA") from a compact description, so tests never hand-copy level JSON.
//
// A description is a list of records separated by ';' or new lines, each
//     type@x,y key=value key=value ...
// where x, y are editor coordinates and each value is read as JSON when it is valid JSON
// (60, true, [1,2], "text", {"a":1}) and as a plain text otherwise (circle). A record without
// "@x,y" sits at (0, 0); "-" as the type leaves "type" out (a "normal" step).
//     "begin@0,1000; normal@0,700 radius=60 motion=circle moveRadius=30; goal@0,-200"
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace testsupport {

class LevelMapBuilder {
public:
    using Json = nlohmann::json;

    LevelMapBuilder() = default;
    explicit LevelMapBuilder(const std::string& description) { records(description); }

    // Appends the records of a description to the map.
    LevelMapBuilder& records(const std::string& description);
    LevelMapBuilder& record(Json record);
    LevelMapBuilder& metadata(Json metadata);
    LevelMapBuilder& stepConfig(Json record);
    LevelMapBuilder& poleConfig(Json record);
    LevelMapBuilder& alternative(Json record);
    // The level object: {"map": [...]} plus whichever other members were given.
    Json build() const;
    std::string text() const { return build().dump(); }

    // One record from "type@x,y key=value ...".
    static Json parseRecord(const std::string& line);
    // A configuration record for a type ("targetSubtypeNumber" only when subtype is not 0).
    static Json config(const std::string& type, std::int32_t subtype, Json values);
    // An alternative record; an empty alternative type leaves "alternativeType" out, a
    // subtype of 0 leaves the subtype members out.
    static Json alternativeRecord(const std::string& targetType, std::int32_t targetSubtype,
                                  const std::string& alternativeType, std::int32_t alternativeSubtype = 0);
    // "JSON_CONFIG": {"defaultConfig": [...], "alternatives": [...]}.
    static Json commonConfig(Json defaultConfig = Json::array(), Json alternatives = Json::array());
    // "JSON_METADATA": {"defaultMetadata": {...}}.
    static Json commonMetadata(Json defaultMetadata = Json::object());

    // A level of n steps of mixed motions and types, a start and a goal, the same for a seed.
    static Json randomLevel(std::uint32_t seed, int steps);
    // A level of n resting plain steps within a jump of each other (360 to 440 editor units
    // apart, at most 100 to either side), a start and a goal: one a script can play through.
    static Json jumpableLevel(std::uint32_t seed, int steps);

private:
    Json map_ = Json::array();
    Json metadata_;
    Json stepConfig_;
    Json poleConfig_;
    Json alternatives_;
};

}  // namespace testsupport
