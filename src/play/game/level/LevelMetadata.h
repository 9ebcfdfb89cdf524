// LevelMetadata: a level's flags (darkness, snow, sky picture) and its forbidden items.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rabbit {

class LevelMetadata {
public:
    // Reads the merged metadata object. A flag is on only when its value is 1 ("1" and true
    // count); "forbiddenItems" that is not an array of texts gives no forbidden item.
    // A value that is not an object is refused (JsonConvert::Mismatch).
    static LevelMetadata parse(const nlohmann::json& object);

    const std::string& title() const { return title_; }
    const std::string& spriteSheetId() const { return spriteSheetId_; }

    bool darkness = false;
    bool fallingSnow = false;
    std::vector<std::string> forbiddenItemList;
    bool bgIsCave = false;
    bool bgHasSun = false;
    bool bgHasClouds = false;

private:
    std::string title_;
    std::string spriteSheetId_;
};

}  // namespace rabbit
