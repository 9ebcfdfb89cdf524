/*
 * Serves files from one folder and finds the stage tree among them. resolve turns a request path
 * into a file inside the folder or nothing, and read adds the bytes. stageTree goes through the
 * same read for the rule file, the catalogues and the tree, so names found inside those files obey
 * the same path rules as requests. readStageTreeFile works apart from the folder, on the path it
 * is given.
 */
#include "server/assets/AssetFolder.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "assets/AssetList.h"
#include "assets/decryptAsset.h"
#include "server/protocol/GameProtocol.h"

namespace rabbitserver {

namespace {

constexpr const char* STAGE_TREE_ID = "STAGE_TREE";
constexpr const char* REMOTE_PREFIX = "netwk:/";

// Gives nothing for a directory, a missing file or one that does not open; an empty file gives an
// empty string.
std::optional<std::string> readWhole(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

platform::Bytes bytesOf(const std::string& s) { return platform::Bytes(s.begin(), s.end()); }

}  // namespace

AssetFolder::AssetFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::filesystem::path> AssetFolder::resolve(const std::string& relative) const {
    // The query is cut before decoding, so a "?" written as %3F stays in the name. The checks
    // follow decoding, so %2e%2e is seen as "..".
    std::string path = relative.substr(0, relative.find('?'));
    path = GameProtocol::percentDecode(path, false);
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return std::nullopt;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    const std::filesystem::path p(path);
    // A trailing slash leaves an empty last part, so "a/" is refused here.
    for (const auto& part : p)
        if (part == ".." || part == "." || part.empty()) return std::nullopt;
    std::error_code ec;
    // Both paths have their links resolved before they are compared. With root /srv/a, a link
    // leading to /srv/b/x gives ../b/x, and the first part ".." refuses it.
    const auto root = std::filesystem::weakly_canonical(folder_, ec);
    const auto file = std::filesystem::weakly_canonical(folder_ / p, ec);
    if (ec) return std::nullopt;
    // A link inside the folder that points out of it is not followed.
    const auto rel = file.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

std::optional<std::string> AssetFolder::read(const std::string& relative) const {
    auto file = resolve(relative);
    if (!file) return std::nullopt;
    return readWhole(*file);
}

std::optional<nlohmann::json> AssetFolder::stageTree() const {
    // Every catalogue a rule may choose, the default one first.
    std::vector<std::string> catalogues = {rabbit::AssetList::DEFAULT_CATALOGUE};
    if (auto rules = read(rabbit::AssetList::RULE_FILE)) {
        platform::Bytes b = bytesOf(*rules);
        rabbit::decryptAsset(b, rabbit::AssetList::RULE_FILE);
        // Parsing without exceptions turns a broken rule file into a value that is no array, which
        // leaves the default catalogue alone to try.
        nlohmann::json j = nlohmann::json::parse(std::string(b.begin(), b.end()), nullptr, false);
        if (j.is_array())
            for (const auto& rule : j)
                if (rule.is_object() && rule.contains("name") && rule["name"].is_string())
                    catalogues.push_back(rule["name"].get<std::string>());
    }
    std::set<std::string> seen;
    for (const auto& name : catalogues) {
        // Several rules may name one catalogue; it is read the first time only.
        if (!seen.insert(name).second) continue;
        auto text = read(name);
        if (!text) continue;
        const nlohmann::json catalogue = rabbit::AssetList::parseCatalogue(bytesOf(*text), name);
        if (!catalogue.contains("ids") || !catalogue["ids"].is_array()) continue;
        for (const auto& entry : catalogue["ids"]) {
            if (!entry.is_object() || entry.value("id", "") != STAGE_TREE_ID) continue;
            const std::string remote = entry.value("remote", "");
            if (remote.rfind(REMOTE_PREFIX, 0) != 0)
                throw std::runtime_error("[AssetFolder] the stage tree of " + name + " is not a download");
            // "netwk:/a/b" is read as "a/b" below the folder.
            auto file = read(remote.substr(std::string(REMOTE_PREFIX).size()));
            if (!file) throw std::runtime_error("[AssetFolder] the stage tree file of " + name + " is missing");
            platform::Bytes b = bytesOf(*file);
            rabbit::decryptAsset(b, STAGE_TREE_ID);
            // The first matching entry wins, and text that is not JSON after deciphering throws.
            return nlohmann::json::parse(std::string(b.begin(), b.end()));
        }
    }
    return std::nullopt;
}

nlohmann::json AssetFolder::readStageTreeFile(const std::filesystem::path& file) {
    auto text = readWhole(file);
    if (!text) throw std::runtime_error("[AssetFolder] cannot read " + file.string());
    // Plain JSON is tried first without throwing; only when that fails is the text deciphered and
    // parsed again, and that second parse throws.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        platform::Bytes b = bytesOf(*text);
        rabbit::decryptAsset(b, file.filename().string());
        j = nlohmann::json::parse(std::string(b.begin(), b.end()));
    }
    if (!j.is_object()) throw std::runtime_error("[AssetFolder] " + file.string() + " is not a stage tree object");
    return j;
}

}  // namespace rabbitserver
