/*
 * Splits a map record into type, location and properties, leaving the check of the properties to
 * the step or goal built from them later. Type and location are kept out of the properties, since
 * the builder works out the final place.
 */
#include "game/level/ParsingData.h"

#include <cmath>

#include "game/level/JsonConvert.h"
#include "game/level/StepData.h"
#include "map/MapLabels.h"

namespace rabbit {

namespace {

// A location beyond any number (a text such as "1e999") would put the step nowhere.
double finite(double v) {
    if (!std::isfinite(v)) throw JsonConvert::Mismatch("expected a finite number");
    return v;
}

}  // namespace

ParsingData ParsingData::read(const nlohmann::json& record) {
    if (!record.is_object()) throw JsonConvert::Mismatch("expected an object, got " + JsonConvert::kindName(record));
    ParsingData p;
    p.type = StepData::TYPE_NORMAL;
    for (auto it = record.begin(); it != record.end(); ++it) {
        const std::string& key = it.key();
        try {
            if (key == MapLabels::TYPE) {
                if (!it->is_string()) throw JsonConvert::Mismatch("expected a text, got " + JsonConvert::kindName(*it));
                p.type = it->get<std::string>();
            } else if (key == MapLabels::LOCATION_X) {
                p.locationX = finite(JsonConvert::requireNumber(*it));
            } else if (key == MapLabels::LOCATION_Y) {
                p.locationY = finite(JsonConvert::requireNumber(*it));
            } else {
                p.properties[key] = *it;
            }
        } catch (const JsonConvert::Mismatch& e) {
            // The key goes in front here and the parser adds the record's index, so the message
            // leads to the exact member.
            throw JsonConvert::Mismatch(key + ": " + e.what());
        }
    }
    return p;
}

bool ParsingData::isStepRecord() const {
    // A "common" record gets no step, and as the parser otherwise looks just for start and goal,
    // it adds nothing to the level.
    return type != StepData::TYPE_BEGIN && type != StepData::TYPE_GOAL && type != TYPE_COMMON;
}

}  // namespace rabbit
