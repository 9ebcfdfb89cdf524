/*
 * Builds level maps as JSON for tests, from a short text notation, from ready records or from a
 * seed. records() cuts a description into lines, and parseRecord() turns each into an object
 * through words() and value(). The other adders fill optional sections that build() joins to the
 * map. The two seeded generators use the same builder and lay their steps towards negative y, from
 * a begin record at 0 to a goal.
 */
#include "support/level/LevelMapBuilder.h"

#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Reads the text as JSON without throwing and falls back to the plain text: 80 becomes a number,
// true a boolean, skim the string "skim". Quotes keep a number as text, as in "80".
nlohmann::json value(const std::string& text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return text;
    return parsed;
}

// Splits on blanks outside brackets and quotes, so values like [1, 2] or {"a": 1} stay whole.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    bool quoted = false;
    for (char c : line) {
        // The quote stays in the word, since value() needs it to parse the string.
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '[' || c == '{')) ++depth;
        if (!quoted && (c == ']' || c == '}')) --depth;
        if (!quoted && depth == 0 && (c == ' ' || c == '\t')) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace

// Turns "normal@0,-380 radius=80" into type normal, locationX 0, locationY -380 and radius 80. A
// head of "-" leaves the type out, and the location may be left out too, but it must not contain a
// blank. Text that does not fit throws invalid_argument, also from stod when a coordinate is no
// number.
LevelMapBuilder::Json LevelMapBuilder::parseRecord(const std::string& line) {
    auto w = words(trim(line));
    if (w.empty()) throw std::invalid_argument("empty level record");
    Json r = Json::object();
    std::string head = w[0];
    std::string type = head;
    auto at = head.find('@');
    if (at != std::string::npos) {
        type = head.substr(0, at);
        std::string loc = head.substr(at + 1);
        auto comma = loc.find(',');
        if (comma == std::string::npos) throw std::invalid_argument("location needs x,y: " + head);
        r["locationX"] = std::stod(loc.substr(0, comma));
        r["locationY"] = std::stod(loc.substr(comma + 1));
    }
    if (type != "-") r["type"] = type;
    for (std::size_t i = 1; i < w.size(); ++i) {
        // Only the first '=' divides, so a value may contain more of them; a repeated key keeps
        // its last value.
        auto eq = w[i].find('=');
        if (eq == std::string::npos) throw std::invalid_argument("expected key=value: " + w[i]);
        r[w[i].substr(0, eq)] = value(w[i].substr(eq + 1));
    }
    return r;
}

LevelMapBuilder& LevelMapBuilder::records(const std::string& description) {
    std::string line;
    // The added ";" closes the last record, which the loop would otherwise drop. Blank pieces are
    // skipped, so empty lines and a final ";" do no harm. The cut ignores quotes and brackets: a
    // value cannot contain ";" or a line break.
    for (char c : description + ";") {
        if (c == ';' || c == '\n') {
            if (!trim(line).empty()) map_.push_back(parseRecord(line));
            line.clear();
        } else {
            line += c;
        }
    }
    return *this;
}

LevelMapBuilder& LevelMapBuilder::record(Json record) {
    map_.push_back(std::move(record));
    return *this;
}

LevelMapBuilder& LevelMapBuilder::metadata(Json metadata) {
    metadata_ = std::move(metadata);
    return *this;
}

LevelMapBuilder& LevelMapBuilder::stepConfig(Json record) {
    // The list is created with its first record; until then it stays null and build() leaves the
    // key out. poleConfig() and alternative() work the same way.
    if (stepConfig_.is_null()) stepConfig_ = Json::array();
    stepConfig_.push_back(std::move(record));
    return *this;
}

LevelMapBuilder& LevelMapBuilder::poleConfig(Json record) {
    if (poleConfig_.is_null()) poleConfig_ = Json::array();
    poleConfig_.push_back(std::move(record));
    return *this;
}

LevelMapBuilder& LevelMapBuilder::alternative(Json record) {
    if (alternatives_.is_null()) alternatives_ = Json::array();
    alternatives_.push_back(std::move(record));
    return *this;
}

// Copies everything, so the builder can be extended and built again. "map" is written in every
// case, the other sections only when set.
LevelMapBuilder::Json LevelMapBuilder::build() const {
    Json level = {{"map", map_}};
    if (!metadata_.is_null()) level["metadata"] = metadata_;
    if (!stepConfig_.is_null()) level["stepConfig"] = stepConfig_;
    if (!poleConfig_.is_null()) level["poleConfig"] = poleConfig_;
    if (!alternatives_.is_null()) level["alternatives"] = alternatives_;
    return level;
}

// Starts from an empty object when `values` is not one. The target is written last and replaces a
// targetType given in `values`; subtype 0 means no subtype key.
LevelMapBuilder::Json LevelMapBuilder::config(const std::string& type, std::int32_t subtype, Json values) {
    Json r = values.is_object() ? std::move(values) : Json::object();
    r["targetType"] = type;
    if (subtype != 0) r["targetSubtypeNumber"] = subtype;
    return r;
}

// The keys here are spelled SubType with a capital T, while config() writes targetSubtypeNumber.
// An empty alternative type and zero subtypes are left out.
LevelMapBuilder::Json LevelMapBuilder::alternativeRecord(const std::string& targetType, std::int32_t targetSubtype,
                                                         const std::string& alternativeType,
                                                         std::int32_t alternativeSubtype) {
    Json r = {{"targetType", targetType}};
    if (targetSubtype != 0) r["targetSubTypeNumber"] = targetSubtype;
    if (!alternativeType.empty()) r["alternativeType"] = alternativeType;
    if (alternativeSubtype != 0) r["alternativeSubTypeNumber"] = alternativeSubtype;
    return r;
}

LevelMapBuilder::Json LevelMapBuilder::commonConfig(Json defaultConfig, Json alternatives) {
    return {{"defaultConfig", std::move(defaultConfig)}, {"alternatives", std::move(alternatives)}};
}

LevelMapBuilder::Json LevelMapBuilder::commonMetadata(Json defaultMetadata) {
    return {{"defaultMetadata", std::move(defaultMetadata)}};
}

// Makes a nearly straight course: steps 360 to 440 apart, at most 100 to either side, the goal 550
// beyond the last. Within one standard library the same seed gives the same level.
LevelMapBuilder::Json LevelMapBuilder::jumpableLevel(std::uint32_t seed, int steps) {
    std::mt19937 rng(seed);
    auto uni = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    LevelMapBuilder b;
    b.record({{"type", "begin"}, {"locationX", 0}, {"locationY", 0}});
    double y = 0;
    for (int i = 0; i < steps; ++i) {
        y -= uni(360, 440);
        b.record({{"type", "normal"}, {"locationX", uni(-100, 100)}, {"locationY", y}, {"radius", uni(80, 110)}});
    }
    b.record({{"type", "goal"}, {"locationX", 0}, {"locationY", y - 550}});
    return b.build();
}

// Mixes step types, motions and sizes far more widely than jumpableLevel(), with no regard to
// whether a jump can reach the next step.
LevelMapBuilder::Json LevelMapBuilder::randomLevel(std::uint32_t seed, int steps) {
    std::mt19937 rng(seed);
    auto uni = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    static const char* motions[] = {"stop", "vertical", "horizontal", "circle", "arch",
                                    "crescent", "flexLine", "flexArch", "freePath"};
    static const char* types[] = {"normal", "dirt", "ice", "switch", "light", "breakable", "trampoline", "shark"};
    LevelMapBuilder b;
    b.record({{"type", "begin"}, {"locationX", 0}, {"locationY", 0}});
    double y = 0;
    for (int i = 0; i < steps; ++i) {
        y -= uni(150, 400);
        // The fields draw from rng in the order written, so adding or moving one changes every
        // later value for a given seed. The 8 and 9 must match the lengths of the two name tables.
        Json r = {{"type", types[rng() % 8]},
                  {"locationX", uni(-300, 300)},
                  {"locationY", y},
                  {"radius", uni(40, 160)},
                  {"motion", motions[rng() % 9]},
                  {"moveRadius", uni(0, 200)},
                  {"moveSpeed", uni(0.5, 3)},
                  {"offset", uni(0, 360)},
                  {"pathRotation", uni(0, 360)},
                  {"minDegree", uni(-90, 0)},
                  {"maxDegree", uni(0, 90)},
                  {"viewTypeNumber", static_cast<int>(rng() % 3) + 1}};
        // Only this motion gets a path: 30 points, x and y in separate arrays of equal length.
        if (r["motion"] == "freePath") {
            Json xs = Json::array(), ys = Json::array();
            for (int k = 0; k < 30; ++k) {
                xs.push_back(uni(-100, 100));
                ys.push_back(uni(-100, 100));
            }
            r["freeXArray"] = xs;
            r["freeYArray"] = ys;
        }
        // Draws on every step, and about one step in ten gets the item.
        if (rng() % 10 == 0) r["item"] = "skim";
        b.record(std::move(r));
    }
    b.record({{"type", "goal"}, {"locationX", 0}, {"locationY", y - 300}});
    return b.build();
}

}  // namespace testsupport
