/*
 * Reads one configuration record by checking its shape, converting the two target members and
 * keeping a copy of the whole object.
 */
#include "game/level/LevelConfigData.h"

#include "game/level/JsonConvert.h"

namespace rabbit {

LevelConfigData LevelConfigData::parse(const nlohmann::json& object) {
    if (!object.is_object()) throw JsonConvert::Mismatch("expected an object, got " + JsonConvert::kindName(object));
    LevelConfigData c;
    try {
        // A null target becomes the empty type, the same as an absent one.
        if (auto t = object.find("targetType"); t != object.end()) c.objectType_ = JsonConvert::requireText(*t).value_or("");
    } catch (const JsonConvert::Mismatch& e) {
        throw JsonConvert::Mismatch(std::string("targetType: ") + e.what());
    }
    try {
        if (auto s = object.find("targetSubtypeNumber"); s != object.end()) c.subTypeNumber_ = JsonConvert::requireInt(*s);
    } catch (const JsonConvert::Mismatch& e) {
        throw JsonConvert::Mismatch(std::string("targetSubtypeNumber: ") + e.what());
    }
    // The copy includes the target members, not just the values to set.
    c.data_ = object;
    return c;
}

}  // namespace rabbit
