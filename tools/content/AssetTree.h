// AssetTree: a set of asset entries, families and catalogue rules, written the way the asset
// server holds them: the rule file and the catalogue (enciphered, the catalogue with "//"
// comments), enciphered XML/JSON, signed files with a 4-byte prefix, plain PNGs marked
// "non_encrypted", sprite sheets with their atlas description beside the image. The content tool
// and the tests' asset generator both build their trees with it, and both read the head of an
// entry line ("TYPE ID key=value ... text: ...") with parseEntryLine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/codec/Bytes.h"

namespace tools {

class AssetTree {
public:
    struct Picture {
        std::string name;
        int x = 0, y = 0, width = 8, height = 8;
        double pivotX = 0, pivotY = 0;
        bool hasPivot = false;
    };

    struct Entry {
        std::string type;
        std::string id;
        std::string name;
        std::string local;
        std::optional<std::string> remote;
        std::int32_t revision = 0;
        nlohmann::json option = nlohmann::json::object();
        // Path below the asset folder and the bytes served there.
        std::string file;
        platform::Bytes content;
        // A sprite sheet's atlas description, beside its image.
        std::string atlasFile;
        platform::Bytes atlas;
        std::vector<Picture> pictures;
        nlohmann::json toJson() const;
    };

    // One entry line read up to its kind-specific part.
    struct EntryLine {
        Entry entry;
        // The keys the caller reads by kind, in line order ("key=value"; a bare word has an empty
        // value, e.g. "corrupt").
        std::vector<std::pair<std::string, std::string>> keys;
        // What follows " text:", trimmed.
        std::optional<std::string> text;
        bool plain = false;
    };

    // A "rule NAME: MODEL ...", "family NAME: ID ..." or "catalogue NAME" line.
    struct ListLine {
        std::string kind;
        std::string name;
        std::vector<std::string> items;
    };

    std::vector<Entry> entries;
    std::vector<std::pair<std::string, std::vector<std::string>>> families;
    std::vector<std::pair<std::string, std::vector<std::string>>> rules;
    std::string catalogueName = "assets-android.json";

    const Entry& entry(const std::string& id) const;
    nlohmann::json catalogue() const;
    // The catalogue as written: one entry per line, each ending in a "//" comment.
    std::string catalogueText() const;
    nlohmann::json ruleFile() const;
    // Writes the rule file, the catalogue and every asset file into `folder`.
    void write(const std::filesystem::path& folder) const;

    // Reads "TYPE ID [key=value ...] [text: rest of line]". The keys every kind shares are taken
    // here: name=, rev=N, local=, remote= (default "cache:/F" and "netwk:/F", F being `folder`,
    // the id's file name and the kind's extension), noremote, opt.KEY=JSON (a value that is not
    // JSON is taken as text) and plain (PNG kinds: option "non_encrypted"). Throws
    // std::invalid_argument naming the line for a malformed one.
    static EntryLine parseEntryLine(const std::string& line, const std::string& folder = "");
    // The list line's parts, or nothing when the line is an entry line.
    static std::optional<ListLine> parseListLine(const std::string& line);

    // Building blocks.
    static platform::Bytes enciphered(std::string_view text);
    static platform::Bytes signedFile(platform::ByteView content);
    // A PNG of straight (not premultiplied) RGBA pixels, rows top first.
    static platform::Bytes png(int width, int height, const std::vector<std::uint8_t>& rgba);
    static std::string atlasXml(const std::string& imagePath, const std::vector<Picture>& pictures);
    // The id with every character outside letters, digits, '_', '-' and '.' made '_'.
    static std::string fileNameOf(const std::string& id);
    static std::string extensionOf(const std::string& type);
    // The whole text as a decimal number; anything else throws std::invalid_argument.
    static double number(const std::string& text);
    static std::vector<std::string> words(const std::string& s);
    static std::string trim(const std::string& s);
    static void writeBytes(const std::filesystem::path& p, const platform::Bytes& bytes);
};

}  // namespace tools
