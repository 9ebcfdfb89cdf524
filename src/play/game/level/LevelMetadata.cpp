/*
 * Turns the merged metadata object into flags, texts and a list of forbidden items. Flags and the
 * item list tolerate odd values, while a title or sheet id that cannot be read as text is refused
 * with its key in the message.
 */
#include "game/level/LevelMetadata.h"

#include "game/level/JsonConvert.h"

namespace rabbit {

namespace {

bool flag(const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && JsonConvert::isOne(*it);
}

std::string text(const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    try {
        return JsonConvert::requireText(*it).value_or("");
    } catch (const JsonConvert::Mismatch& e) {
        throw JsonConvert::Mismatch(std::string(key) + ": " + e.what());
    }
}

}  // namespace

LevelMetadata LevelMetadata::parse(const nlohmann::json& object) {
    // Null counts as no metadata and gives the defaults: flags off, no forbidden items.
    if (object.is_null()) return LevelMetadata{};
    if (!object.is_object()) throw JsonConvert::Mismatch("expected an object, got " + JsonConvert::kindName(object));
    LevelMetadata m;
    m.title_ = text(object, "stageTitle");
    m.spriteSheetId_ = text(object, "assignedSpriteSheet");
    m.darkness = flag(object, "darkness");
    m.fallingSnow = flag(object, "fallingSnow");
    m.bgIsCave = flag(object, "backgroundIsCave");
    m.bgHasSun = flag(object, "backgroundHasSun");
    m.bgHasClouds = flag(object, "backgroundHasClouds");
    auto items = object.find("forbiddenItems");
    if (items != object.end() && items->is_array()) {
        for (const auto& item : *items) {
            // An entry that is not text is skipped; the texts around it are kept in order.
            if (item.is_string()) m.forbiddenItemList.push_back(item.get<std::string>());
        }
    }
    return m;
}

}  // namespace rabbit
