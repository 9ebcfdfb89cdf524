// Asset: one entry of the asset catalogue (kind, id, name, local path, remote path, revision,
// options), read-only after construction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "assets/AssetType.h"

namespace rabbit {

class Asset {
public:
    using Json = nlohmann::json;

    // A null or absent option object becomes an empty one; anything else that is not an object
    // is an error naming the entry.
    Asset(const AssetType& type, std::string id, std::string name, std::string local, std::optional<std::string> remote,
          std::int32_t revision, Json option);

    // One element of the catalogue's "ids"; a member of the wrong type is an error naming the
    // member and the entry.
    static Asset fromJson(const Json& entry);

    const AssetType& getType() const { return *type_; }
    const std::string& getId() const { return id_; }
    // The key the decoded content is stored and asked for under.
    const std::string& getName() const { return name_; }
    // A "local:/" or "cache:/" path.
    const std::string& getLocal() const { return local_; }
    // A "netwk:/" or "profs:/" path, or nothing.
    const std::optional<std::string>& getRemote() const { return remote_; }
    std::int32_t getRevision() const { return revision_; }
    const Json& getOption() const { return option_; }

    // Options of the kind, read with their documented defaults; a member of another JSON type
    // than the option's is an error naming the option and the entry.
    bool optionBool(const char* key, bool fallback) const;
    double optionNumber(const char* key, double fallback) const;
    std::optional<double> optionNumber(const char* key) const;
    std::string optionText(const char* key, const std::string& fallback) const;

    // A sprite sheet's atlas description lies beside its image: the path with its final ".png"
    // (or ".packed") replaced by ".xml".
    std::string atlasPathOf(const std::string& imagePath) const;

private:
    const AssetType* type_;
    std::string id_;
    std::string name_;
    std::string local_;
    std::optional<std::string> remote_;
    std::int32_t revision_;
    Json option_;
};

}  // namespace rabbit
