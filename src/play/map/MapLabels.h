// MapLabels: the record keys that the level editor writes into a level map.
#pragma once

namespace rabbit {

// Holds compile-time strings and no state. The texts are the contract with the maps: a constant
// can be renamed along with its uses, but a changed text no longer matches the records already
// written with the old one. No two constants share a text, so their values can lie side by side in
// one record.
struct MapLabels {
    static constexpr const char* LOCATION_X = "locationX";
    static constexpr const char* LOCATION_Y = "locationY";
    static constexpr const char* TYPE = "type";
    static constexpr const char* ID = "id";
    static constexpr const char* RADIUS = "radius";
    static constexpr const char* MOTION = "motion";
    static constexpr const char* MOVE_RADIUS = "moveRadius";
    static constexpr const char* MOVE_SPEED = "moveSpeed";
    static constexpr const char* OFFSET = "offset";
    static constexpr const char* ROTATOR_SPEED = "rotatorSpeed";
    static constexpr const char* ITEM = "item";
    static constexpr const char* SWITCH_COLOR = "switchColor";
    static constexpr const char* ROTATION = "rotation";
    static constexpr const char* ARCH_START = "archStart";
    static constexpr const char* ARCH_END = "archEnd";
    static constexpr const char* FREE_START_FRAME = "freeStartFrame";
    static constexpr const char* FREE_X_ARRAY = "freeXArray";
    static constexpr const char* FREE_Y_ARRAY = "freeYArray";
    static constexpr const char* REVERSED = "reversed";
    static constexpr const char* VIEW_TYPE_NUMBER = "viewTypeNumber";
    // The text says "Mode" where the constant says TYPE; the text is what counts in a record, so
    // the two must not be aligned by editing the string.
    static constexpr const char* DECO_SIZE_TYPE = "decoSizeMode";
    static constexpr const char* DECO_SCALE = "decoScale";
    static constexpr const char* DECO_INDEX = "decoIndex";
    static constexpr const char* SUB_TYPE = "subType";
    static constexpr const char* AREA_WIDTH = "areaWidth";
    static constexpr const char* AREA_HEIGHT = "areaHeight";
};

}  // namespace rabbit
