// Assets: the process-wide asset catalogue: entries by id and families (named id lists, in load
// order), built anew from the downloaded catalogue at every start.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/Asset.h"

namespace rabbit {

class Assets {
public:
    Assets() = delete;

    // Builds both tables anew from the parsed catalogue. Entries are taken in order, a later
    // entry of the same id replacing an earlier one; then the families likewise. A malformed
    // entry stops the call with an error naming it: the tables then hold the entries before it
    // and no families, until the next init.
    static void init(const nlohmann::json& catalogue);
    // Empties both tables (tests, a reset of the run).
    static void clear();

    // The entry of that id; an absent id is the error "id = " + id + " not found".
    static const Asset& getByName(const std::string& id);
    static bool has(const std::string& id);
    // The family's ids, or nothing when the catalogue has no family of that name.
    static std::optional<std::vector<std::string>> getFamily(const std::string& name);
    // The revision of the entry "STAGE_TREE" (an error when there is none).
    static std::int32_t getTreeRevision();

    static std::size_t size();

private:
    struct Tables {
        std::map<std::string, Asset> entries;
        std::map<std::string, std::vector<std::string>> families;
    };
    static Tables& tables();
};

}  // namespace rabbit
