// AssetFolder: the asset tree the local server hands out, a folder laid out as the asset server's
// "assets/1_0_7/2/" (the rule file, the catalogues and the files they name). Files are plain
// downloads; a path that would leave the folder is never served. It also finds the stage tree the
// game will read: the "STAGE_TREE" entry of the catalogues, deciphered with the game's asset key.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace rabbitserver {

class AssetFolder {
public:
    // Where the asset files lie on the server, below its origin.
    static constexpr const char* BASE_PATH = "assets/1_0_7/2/";

    explicit AssetFolder(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    // The file below the folder for a path below BASE_PATH (per-cent escapes undone, no query),
    // or nothing when it is missing or the path is not a plain relative one ("..", absolute,
    // control characters).
    std::optional<std::filesystem::path> resolve(const std::string& relative) const;
    // The bytes of the file, or nothing as for resolve.
    std::optional<std::string> read(const std::string& relative) const;

    // The stage tree object ("tree" and "area") the catalogues name as "STAGE_TREE", or nothing
    // when no catalogue is there. A catalogue or tree file that cannot be read throws.
    std::optional<nlohmann::json> stageTree() const;
    // A stage tree file given by hand: the JSON object, plain or enciphered as an asset.
    static nlohmann::json readStageTreeFile(const std::filesystem::path& file);

private:
    std::filesystem::path folder_;
};

}  // namespace rabbitserver
