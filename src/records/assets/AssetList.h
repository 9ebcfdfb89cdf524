// AssetList: the two files read before any asset: the rule file that picks the catalogue for the
// device model, and the catalogue itself (enciphered text whose lines may end in "//" comments).
// The boot screen fetches both; this reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/codec/Bytes.h"

namespace rabbit {

class UserData;

class AssetList {
public:
    AssetList() = delete;

    static constexpr const char* RULE_FILE = "assets-rule.json";
    static constexpr const char* DEFAULT_CATALOGUE = "assets-android.json";

    // Deciphers the rule file and chooses the catalogue: every rule whose "models" lists the
    // device model exactly (letter case included) makes its "name" the choice, so the last
    // matching rule wins; no match, no models or JSON that is not an array of rules leave
    // DEFAULT_CATALOGUE. A file that does not decipher or parse is an error.
    static std::string chooseCatalogue(platform::ByteView ruleFile, const std::optional<std::string>& deviceModel);

    // Deletes, in every line, the text from its first "//" to the end of the line (the line
    // break stays), wherever the "//" stands, inside a JSON string too.
    static std::string stripComments(std::string_view text);

    // Deciphers the catalogue, strips its comments and parses it; errors name the file.
    static nlohmann::json parseCatalogue(platform::ByteView catalogueFile, const std::string& fileName = DEFAULT_CATALOGUE);

    // parseCatalogue, then Assets::init; returns the tree revision (the revision of
    // "STAGE_TREE"), which the caller keeps in the player state. A catalogue without
    // "STAGE_TREE" fails with the error of Assets::getByName.
    static std::int32_t readCatalogue(platform::ByteView catalogueFile, const std::string& fileName = DEFAULT_CATALOGUE);
    // readCatalogue, and the player state's tree revision set from it.
    static void readCatalogue(platform::ByteView catalogueFile, UserData& userData,
                              const std::string& fileName = DEFAULT_CATALOGUE);
};

}  // namespace rabbit
