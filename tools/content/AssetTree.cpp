/*
 * Parses the description lines of assets and writes finished assets out as a folder of files. A
 * caller tries parseListLine first and, when that returns nothing, parseEntryLine; it then fills
 * each entry's content and atlas with the help of enciphered, signedFile, png and atlasXml. write
 * comes last and stores those bytes unchanged, so any enciphering or signing of an entry has to be
 * done by then. Only the rule file and the catalogue are enciphered during the write itself.
 * Malformed input throws std::invalid_argument, a failed write std::runtime_error.
 */
#include "tools/content/AssetTree.h"

#include <cmath>

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "assets/decryptAsset.h"

namespace tools {

std::vector<std::string> AssetTree::words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

double AssetTree::number(const std::string& text) {
    std::size_t used = 0;
    double v = 0;
    // std::stod reports both unreadable and out-of-range text with exceptions derived from
    // std::logic_error, so one handler covers the two.
    try {
        v = std::stod(text, &used);
    } catch (const std::logic_error&) {
        throw std::invalid_argument("not a number: " + text);
    }
    // std::stod stops quietly at the first character it cannot use: for "12px" it reads 2 of 4
    // characters, and this comparison refuses the text.
    if (used != text.size()) throw std::invalid_argument("not a number: " + text);
    // "inf" and "nan" read as numbers, but no length, place or colour of a description is one.
    if (!std::isfinite(v)) throw std::invalid_argument("not a finite number: " + text);
    return v;
}

std::string AssetTree::trim(const std::string& s) {
    // Carriage returns are trimmed as well, so lines of a file with CRLF endings read the same as
    // others.
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string AssetTree::fileNameOf(const std::string& id) {
    std::string f = id;
    // std::isalnum is undefined for negative values, which a plain char may hold for non-ASCII
    // bytes, hence the cast.
    for (char& c : f)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') c = '_';
    return f;
}

// Types not named here become archives. Sheet builders cut exactly four characters off ".png" to
// name the atlas, so the PNG extension must keep that length.
std::string AssetTree::extensionOf(const std::string& type) {
    if (type == "XML") return ".xml";
    if (type == "JSON") return ".json";
    if (type == "PNG_TEXTURE" || type == "PNG_SPRITE_SHEET") return ".png";
    if (type == "PACKED_TEXTURE" || type == "PACKED_SPRITE_SHEET") return ".packed";
    if (type == "SE" || type == "BGM") return ".mp3";
    return ".zip";
}

void AssetTree::writeBytes(const std::filesystem::path& p, const platform::Bytes& bytes) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check at the end is enough for a failed open too, because the stream keeps its error
    // state.
    if (!out) throw std::runtime_error("[AssetTree] cannot write " + p.string());
}

platform::Bytes AssetTree::enciphered(std::string_view text) { return rabbit::encryptAsset(platform::bytesOf(text)); }

platform::Bytes AssetTree::signedFile(platform::ByteView content) {
    // Built by copy, not vector insert, which GCC 12 misreads at -O3.
    static constexpr std::uint8_t kSignature[4] = {'S', 'I', 'G', '4'};
    platform::Bytes out(sizeof kSignature + content.size());
    std::copy(std::begin(kSignature), std::end(kSignature), out.begin());
    std::copy(content.begin(), content.end(), out.begin() + sizeof kSignature);
    return out;
}

platform::Bytes AssetTree::png(int width, int height, const std::vector<std::uint8_t>& rgba) {
    // The sides are widened before multiplying, so the product is not computed in int. A 2 by 3
    // picture needs exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::invalid_argument("[AssetTree] a PNG needs width × height × 4 bytes");
    platform::Bytes out;
    // The encoder hands its output to the callback, which appends to the Bytes passed as ctx, so
    // the result is complete however many pieces arrive. The last argument is the length of a row
    // in bytes.
    int ok = stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<platform::Bytes*>(ctx);
            auto* d = static_cast<std::uint8_t*>(data);
            const std::size_t at = o->size();
            o->resize(at + static_cast<std::size_t>(size));
            std::copy(d, d + size, o->begin() + static_cast<std::ptrdiff_t>(at));
        },
        &out, width, height, 4, rgba.data(), width * 4);
    if (!ok) throw std::runtime_error("[AssetTree] the PNG encoder refused the picture");
    return out;
}

std::string AssetTree::atlasXml(const std::string& imagePath, const std::vector<Picture>& pictures) {
    std::ostringstream x;
    x << "<TextureAtlas imagePath=\"" << imagePath << "\">\n";
    for (const auto& p : pictures) {
        x << "  <SubTexture name=\"" << p.name << "\" x=\"" << p.x << "\" y=\"" << p.y << "\" width=\"" << p.width
          << "\" height=\"" << p.height << "\"";
        // Pivot attributes appear only when one was given, which keeps "no pivot" distinct from a
        // pivot at 0,0.
        if (p.hasPivot) x << " pivotX=\"" << p.pivotX << "\" pivotY=\"" << p.pivotY << "\"";
        x << "/>\n";
    }
    x << "</TextureAtlas>\n";
    return x.str();
}

// An empty result means "not a list line", and the caller goes on to parseEntryLine. A line that
// starts with a list word but is malformed throws, so it is never mistaken for an entry.
std::optional<AssetTree::ListLine> AssetTree::parseListLine(const std::string& line) {
    auto head = words(line);
    if (head.empty()) return std::nullopt;
    if (head[0] == "catalogue") {
        if (head.size() != 2) throw std::invalid_argument("[AssetTree] catalogue takes one name: " + line);
        return ListLine{head[0], head[1], {}};
    }
    if (head[0] != "rule" && head[0] != "family") return std::nullopt;
    auto colon = line.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("[AssetTree] no ':' in: " + line);
    // For "family F: A B" the left part gives the words "family" and "F", and the items are "A"
    // and "B". Nothing after the colon is allowed and gives an empty list.
    auto left = words(line.substr(0, colon));
    if (left.size() != 2) throw std::invalid_argument("[AssetTree] one name before ':' in: " + line);
    return ListLine{head[0], left[1], words(line.substr(colon + 1))};
}

AssetTree::EntryLine AssetTree::parseEntryLine(const std::string& line, const std::string& folder) {
    auto head = words(line);
    if (head.size() < 2) throw std::invalid_argument("[AssetTree] an entry needs a type and an id: " + line);
    EntryLine out;
    Entry& e = out.entry;
    e.type = head[0];
    e.id = head[1];
    e.name = e.id;
    std::string keys = line;
    // The text is cut off before the line is split into words, since it may hold blanks and "="
    // signs that would otherwise be read as keys. The 6 is the length of " text:".
    if (auto t = line.find(" text:"); t != std::string::npos) {
        out.text = trim(line.substr(t + 6));
        keys = line.substr(0, t);
    }
    bool noRemote = false;
    std::string local, remote;
    auto kv = words(keys);
    for (std::size_t i = 2; i < kv.size(); ++i) {
        const std::string& w = kv[i];
        auto eq = w.find('=');
        // The split is at the first "=", so a value may contain more of them. A bare word has an
        // empty value.
        std::string k = w.substr(0, eq), v = eq == std::string::npos ? "" : w.substr(eq + 1);
        try {
            if (k == "plain") out.plain = true;
            else if (k == "noremote") noRemote = true;
            else if (k == "name") e.name = v;
            else if (k == "rev") e.revision = std::stoi(v);
            else if (k == "local") local = v;
            else if (k == "remote") remote = v;
            else if (k.rfind("opt.", 0) == 0) {
                // Parsing without exceptions lets plain text through: opt.n=5 stores the number 5
                // and opt.n=abc the text "abc". Because the line was split at blanks, a value
                // cannot contain one.
                auto parsed = nlohmann::json::parse(v, nullptr, false);
                e.option[k.substr(4)] = parsed.is_discarded() ? nlohmann::json(v) : parsed;
            } else
                out.keys.emplace_back(k, v);
        } catch (const std::logic_error&) {
            throw std::invalid_argument("[AssetTree] bad value of " + k + " in: " + line);
        }
    }
    // Built from the id, not from name=. With folder "menu", type PNG_TEXTURE and id "TOP/BG" the
    // file is "menu/TOP_BG.png".
    e.file = (folder.empty() ? "" : folder + "/") + fileNameOf(e.id) + extensionOf(e.type);
    e.local = local.empty() ? "cache:/" + e.file : local;
    // noremote wins over a remote= on the same line and leaves the member empty, which toJson
    // writes as null.
    if (!noRemote) e.remote = remote.empty() ? "netwk:/" + e.file : remote;
    if (out.plain) e.option["non_encrypted"] = true;
    return out;
}

// The reference points into entries, so adding or removing entries can invalidate it.
const AssetTree::Entry& AssetTree::entry(const std::string& id) const {
    for (const auto& e : entries)
        if (e.id == id) return e;
    throw std::invalid_argument("[AssetTree] no entry " + id);
}

nlohmann::json AssetTree::Entry::toJson() const {
    nlohmann::json j{{"type", type}, {"id", id}, {"name", name}, {"local", local}, {"revision", revision}};
    j["remote"] = remote ? nlohmann::json(*remote) : nlohmann::json(nullptr);
    // An empty option object is left out, whereas "remote" is always present, as null if need be.
    if (!option.empty()) j["option"] = option;
    return j;
}

nlohmann::json AssetTree::catalogue() const {
    nlohmann::json ids = nlohmann::json::array(), fams = nlohmann::json::array();
    for (const auto& e : entries) ids.push_back(e.toJson());
    for (const auto& [name, list] : families) fams.push_back({{"name", name}, {"family", list}});
    return {{"ids", ids}, {"families", fams}};
}

std::string AssetTree::catalogueText() const {
    // Every line ends in a comment, as the asset tooling writes them.
    std::ostringstream out;
    out << "{ // asset catalogue\n  \"ids\": [ // " << entries.size() << " entries\n";
    // The comma has to come before the "//", because the comment swallows the rest of the line.
    // dump() without an indent keeps each entry on one line.
    for (std::size_t i = 0; i < entries.size(); ++i)
        out << "    " << entries[i].toJson().dump() << (i + 1 < entries.size() ? "," : "") << " // " << entries[i].type
            << '\n';
    out << "  ],\n  \"families\": [\n";
    for (std::size_t i = 0; i < families.size(); ++i)
        out << "    " << nlohmann::json{{"name", families[i].first}, {"family", families[i].second}}.dump()
            << (i + 1 < families.size() ? "," : "") << " // family\n";
    out << "  ]\n}\n";
    return out.str();
}

nlohmann::json AssetTree::ruleFile() const {
    nlohmann::json rulesJson = nlohmann::json::array();
    for (const auto& [name, models] : rules) rulesJson.push_back({{"name", name}, {"models", models}});
    return rulesJson;
}

// Files in the folder that the tree does not name are left alone; a caller that wants a fresh
// folder clears it first.
void AssetTree::write(const std::filesystem::path& folder) const {
    writeBytes(folder / "assets-rule.json", enciphered(ruleFile().dump()));
    writeBytes(folder / catalogueName, enciphered(catalogueText()));
    for (const auto& e : entries) {
        writeBytes(folder / e.file, e.content);
        if (!e.atlasFile.empty()) writeBytes(folder / e.atlasFile, e.atlas);
    }
}

}  // namespace tools
