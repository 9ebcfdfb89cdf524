/*
 * Turns a level's JSON into a LevelData: it merges the metadata, gathers configuration and
 * alternatives, finds start and goal, then adds the steps and last the goal. Map records are first
 * read into ParsingData, so that start and goal can stand anywhere in the map although step
 * positions are measured from the start. The builder's cursor is put back after each step, so
 * records do not stack on one another. Wrong values are reported through Reader, which puts the
 * level's name in front, except for an invalid step type, whose message goes out unchanged.
 */
#include "game/level/LevelParser.h"

#include <cmath>
#include <optional>
#include <vector>

#include "game/level/JsonConvert.h"
#include "game/level/LevelAlternativeData.h"
#include "game/level/LevelData.h"
#include "game/level/LevelMedia.h"
#include "game/level/ParsingData.h"
#include "game/level/StepData.h"
#include "game/level/behavior/StepBehaviorFactory.h"
#include "map/MapLabels.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"

namespace rabbit {

namespace {

class Reader {
public:
    explicit Reader(std::string name) : name_(std::move(name)) {}

    // Must not return: callers go on as if their check had passed, and parseLevel dereferences the
    // map right after failing on a null one.
    [[noreturn]] void fail(const std::string& member, const std::string& problem) const {
        throw platform::Error("level " + name_ + ": " + member + ": " + problem);
    }

    // An optional member that must be an object; none when absent.
    const nlohmann::json* object(const nlohmann::json& owner, const char* key, const std::string& where) const {
        auto it = owner.find(key);
        if (it == owner.end()) return nullptr;
        if (!it->is_object()) fail(where + key, "expected an object, got " + JsonConvert::kindName(*it));
        return &*it;
    }

    const nlohmann::json* array(const nlohmann::json& owner, const char* key, const std::string& where) const {
        auto it = owner.find(key);
        if (it == owner.end()) return nullptr;
        if (!it->is_array()) fail(where + key, "expected an array, got " + JsonConvert::kindName(*it));
        return &*it;
    }

    void appendConfigs(std::vector<LevelConfigData>& out, const nlohmann::json* records, const std::string& where) const {
        if (!records) return;
        for (std::size_t i = 0; i < records->size(); ++i) {
            try {
                out.push_back(LevelConfigData::parse((*records)[i]));
            } catch (const JsonConvert::Mismatch& e) {
                fail(where + "[" + std::to_string(i) + "]", e.what());
            }
        }
    }

    void enterAlternatives(LevelAlternativeData& out, const nlohmann::json* records, const std::string& where) const {
        if (!records) return;
        try {
            out.readDataArray(*records);
        } catch (const JsonConvert::Mismatch& e) {
            const std::string what = e.what();
            // readDataArray names the record as "[i].member: ..."
            auto colon = what.find(": ");
            // For "[2].type: expected a text" under "alternatives", the member becomes
            // "alternatives[2].type" and the rest is the problem. Without a ": " the whole text
            // serves as both.
            fail(where + what.substr(0, colon), colon == std::string::npos ? what : what.substr(colon + 2));
        }
    }

    const std::string& name() const { return name_; }

private:
    std::string name_;
};

std::int32_t recordSubType(const nlohmann::json& properties) {
    auto v = properties.find(MapLabels::VIEW_TYPE_NUMBER);
    // No view type number, or one that yields no number, counts as subtype 0.
    if (v == properties.end()) return 0;
    return JsonConvert::toInt(JsonConvert::number(*v).value_or(0));
}

// The height a step's area adds to its group: nothing for an empty area rectangle.
double groupHeightOf(const StepData& step) {
    Rect r = step.getAreaRect();
    return r.isEmpty() ? 0 : r.height;
}

}  // namespace

std::unique_ptr<LevelData> LevelParser::parseLevel(const nlohmann::json& level, double targetTime,
                                                   const std::string& levelName) {
    Reader rd(levelName);
    if (!level.is_object()) rd.fail("the level", "expected an object, got " + JsonConvert::kindName(level));

    std::optional<nlohmann::json> commonConfig = LevelMedia::get().getJSON(JSON_CONFIG);
    std::optional<nlohmann::json> commonMetadata = LevelMedia::get().getJSON(JSON_METADATA);
    if (commonConfig && !commonConfig->is_object())
        rd.fail(JSON_CONFIG, "expected an object, got " + JsonConvert::kindName(*commonConfig));
    if (commonMetadata && !commonMetadata->is_object())
        rd.fail(JSON_METADATA, "expected an object, got " + JsonConvert::kindName(*commonMetadata));

    // 1. Metadata: the level's keys over the defaults.
    nlohmann::json metadata = nlohmann::json::object();
    const nlohmann::json* defaults =
        commonMetadata ? rd.object(*commonMetadata, "defaultMetadata", std::string(JSON_METADATA) + ".") : nullptr;
    if (defaults) metadata = *defaults;
    if (const nlohmann::json* own = rd.object(level, "metadata", "")) {
        // A key is replaced whole, not merged deeper: a level's "forbiddenItems" takes the place
        // of the default list instead of adding to it.
        for (auto it = own->begin(); it != own->end(); ++it) metadata[it.key()] = it.value();
    }

    auto data = std::make_unique<LevelData>();
    try {
        data->metadata = LevelMetadata::parse(metadata);
    } catch (const JsonConvert::Mismatch& e) {
        rd.fail("metadata", e.what());
    }

    // 2. Configuration records and alternatives, common ones first.
    LevelAlternativeData alternatives;
    if (commonConfig) {
        const std::string where = std::string(JSON_CONFIG) + ".";
        rd.appendConfigs(data->configs, rd.array(*commonConfig, "defaultConfig", where), where + "defaultConfig");
        rd.enterAlternatives(alternatives, rd.array(*commonConfig, "alternatives", where), where + "alternatives");
    }
    rd.appendConfigs(data->configs, rd.array(level, "stepConfig", ""), "stepConfig");
    rd.appendConfigs(data->configs, rd.array(level, "poleConfig", ""), "poleConfig");
    rd.enterAlternatives(alternatives, rd.array(level, "alternatives", ""), "alternatives");

    // 3. Start and goal: the last record of each kind.
    const nlohmann::json* map = rd.array(level, "map", "");
    if (!map) rd.fail("map", "missing");
    std::vector<ParsingData> records;
    records.reserve(map->size());
    for (std::size_t i = 0; i < map->size(); ++i) {
        try {
            records.push_back(ParsingData::read((*map)[i]));
        } catch (const JsonConvert::Mismatch& e) {
            rd.fail("map[" + std::to_string(i) + "]", e.what());
        }
    }
    // These point into records, so the vector must not grow or be reordered from here on.
    const ParsingData* start = nullptr;
    const ParsingData* goal = nullptr;
    std::size_t goalIndex = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].type == StepData::TYPE_BEGIN) start = &records[i];
        if (records[i].type == StepData::TYPE_GOAL) {
            goal = &records[i];
            goalIndex = i;
        }
    }
    // Leaves before any step is built, so the step types of such a map are not checked.
    if (!start || !goal) {
        platform::Log::warning("[LevelParser] スタートとゴールがそろっていません. (level " + levelName + ")");
        return nullptr;
    }

    // 4-6. The start group, then one group per step record in file order.
    data->targetTime = targetTime;
    data->begin();
    // begin leaves a margin of 120, which beginGroup and setGoal would take off the cursor; at 0
    // the records are measured from y 900.
    data->m(0);
    const double bx = start->locationX;
    const double by = start->locationY;
    bool anyStep = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ParsingData& rec = records[i];
        if (!rec.isStepRecord()) continue;
        anyStep = true;
        const std::string where = "map[" + std::to_string(i) + "]";
        // Tested even when an alternative will replace the type, because the probe step below is
        // built with it.
        if (!StepBehaviorFactory::isStepType(rec.type)) throw platform::Error("無効なtype(" + rec.type + ")が指定されました");
        try {
            // Measured with the record's own type, so that an alternative that sizes its steps
            // otherwise still sits where the editor put the record.
            const nlohmann::json probeData = rec.properties;
            const double h0 = groupHeightOf(StepData(rec.type, probeData));

            std::string type = rec.type;
            // A copy, because the view type may be changed here and addStep writes px, py and
            // uniqueId into it.
            nlohmann::json properties = rec.properties;
            const std::int32_t subType = recordSubType(rec.properties);
            // The lookups use the record's own type and subtype, so a replacement is not itself
            // replaced.
            if (alternatives.hasAlternative(rec.type, subType)) {
                type = *alternatives.getAlternativeType(rec.type, subType);
                properties[MapLabels::VIEW_TYPE_NUMBER] = alternatives.getAlternativeSubTypeNumber(rec.type, subType);
                if (!StepBehaviorFactory::isStepType(type)) throw platform::Error("無効なtype(" + type + ")が指定されました");
            }
            data->beginGroup();
            // With the cursor at 900, a start at y 1000, a record at y 700 and a scale of 1.5, the
            // scaled offset is -200, so the step's centre belongs at 700. endGroup raises the
            // group by half its height h, and h0 / 2 makes up for that when h equals h0. Otherwise
            // the bottom edge stays at 700 + h0 / 2, where the record's own type would have it.
            data->addStep(type, rec.locationX - bx, (rec.locationY - by) / EDITOR_Y_SCALE + h0 / 2, properties);
            data->endGroup();
            // Back to the line every record is measured from.
            data->overlap();
        } catch (const platform::Error& e) {
            // An invalid step type is known by the start of its message, so this text has to match
            // the throws above. Other errors gain the level name and the record's index.
            if (e.message().rfind("無効なtype(", 0) == 0) throw;
            rd.fail(where, e.message());
        }
    }

    // The goal; without any step the start group's height counts once more.
    if (!anyStep) data->overlap();
    nlohmann::json goalProperties = goal->properties;
    // setGoal takes no x offset, so the cursor itself is shifted sideways for the goal and shifted
    // back afterwards.
    data->offset(goal->locationX - bx);
    try {
        // For a start at y 2000 and a goal at y 275, (275 - 2000 + 225) / 1.5 is -1000, so with
        // the cursor at 900 the goal's py is -100.
        data->setGoal((goal->locationY - by + GOAL_EDITOR_OFFSET) / EDITOR_Y_SCALE, goalProperties);
    } catch (const platform::Error& e) {
        rd.fail("map[" + std::to_string(goalIndex) + "]", e.message());
    }
    data->offset(-(goal->locationX - bx));
    return data;
}

}  // namespace rabbit
