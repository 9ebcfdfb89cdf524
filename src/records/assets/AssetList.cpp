/*
 * Deciphers the rule file to pick a catalogue for the device, and deciphers, uncomments and parses
 * the catalogue itself. Installing a catalogue goes through Assets, whose tree revision is then
 * handed back or stored in the user data.
 */
#include "assets/AssetList.h"

#include "assets/Assets.h"
#include "assets/decryptAsset.h"
#include "data/UserData.h"
#include "platform/codec/JsonReader.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"

namespace rabbit {

namespace {

// Rewraps the JSON library's exceptions so that the error names the file.
nlohmann::json parseJson(const std::string& text, const std::string& fileName) {
    try {
        return platform::JsonReader::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw platform::Error::named("ParseError", "[AssetList] " + fileName + " is not JSON: " + e.what());
    }
}

// Works on a copy because deciphering changes the bytes in place and the view is read-only. The
// file name takes part in deciphering, so it is more than a label for errors.
std::string decipheredText(platform::ByteView file, const std::string& fileName) {
    platform::Bytes buffer(file.begin(), file.end());
    decryptAsset(buffer, fileName);
    return platform::toString(buffer);
}

}  // namespace

std::string AssetList::chooseCatalogue(platform::ByteView ruleFile, const std::optional<std::string>& deviceModel) {
    nlohmann::json rules = parseJson(decipheredText(ruleFile, RULE_FILE), RULE_FILE);
    std::string chosen = DEFAULT_CATALOGUE;
    // Without a device model, or with rules that are not an array, the default catalogue stands.
    if (rules.is_array() && deviceModel) {
        for (const auto& rule : rules) {
            if (!rule.is_object()) continue;
            auto models = rule.find("models");
            auto name = rule.find("name");
            // A malformed rule is skipped, not reported, so the remaining rules still apply.
            if (models == rule.end() || !models->is_array() || name == rule.end() || !name->is_string()) continue;
            // The search does not stop at a match: if two rules list the model, the later one
            // wins.
            for (const auto& model : *models)
                if (model.is_string() && model.get<std::string>() == *deviceModel) chosen = name->get<std::string>();
        }
    }
    platform::Log::debug("[AssetList] catalogue " + chosen);
    return chosen;
}

std::string AssetList::stripComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t lineEnd = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(pos, lineEnd - pos);
        std::size_t cut = line.find("//");
        out.append(line.substr(0, cut == std::string_view::npos ? line.size() : cut));
        if (end == std::string_view::npos) break;
        // Line breaks are kept, so line numbers in a parse error still fit the commented file.
        out.push_back('\n');
        pos = end + 1;
    }
    return out;
}

nlohmann::json AssetList::parseCatalogue(platform::ByteView catalogueFile, const std::string& fileName) {
    return parseJson(stripComments(decipheredText(catalogueFile, fileName)), fileName);
}

std::int32_t AssetList::readCatalogue(platform::ByteView catalogueFile, const std::string& fileName) {
    // Must come first: the revision returned is that of the tree just installed.
    Assets::init(parseCatalogue(catalogueFile, fileName));
    return Assets::getTreeRevision();
}

}  // namespace rabbit

namespace rabbit {

void AssetList::readCatalogue(platform::ByteView catalogueFile, UserData& userData, const std::string& fileName) {
    // If reading throws, the stored revision stays unchanged.
    userData.setTreeRevision(readCatalogue(catalogueFile, fileName));
}

}  // namespace rabbit
