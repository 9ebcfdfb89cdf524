/*
 * Turns the parsed catalogue into two lookup tables and answers queries from them. The tables are
 * state of the current ApplicationContext, so a query sees what init stored under that same
 * context and finds nothing before it. Lookups that need an entry throw when it is absent, while
 * has and getFamily report absence in their result.
 */
#include "assets/Assets.h"

#include "core/ApplicationContext.h"
#include "platform/runtime/Error.h"

namespace rabbit {

namespace {

constexpr const char* STAGE_TREE_ID = "STAGE_TREE";

platform::Error catalogueError(const std::string& what) { return platform::Error::named("CatalogueError", what); }

}  // namespace

Assets::Tables& Assets::tables() { return ApplicationContext::current().state<Tables>(); }

void Assets::init(const nlohmann::json& catalogue) {
    Tables& t = tables();
    // Both tables are emptied before the first check, so a catalogue refused for its shape leaves
    // them empty rather than holding old data.
    t.entries.clear();
    t.families.clear();
    if (!catalogue.is_object()) throw catalogueError("[Assets] the catalogue is not a JSON object");
    auto ids = catalogue.find("ids");
    if (ids != catalogue.end() && !ids->is_null()) {
        if (!ids->is_array()) throw catalogueError("[Assets] \"ids\" of the catalogue is not an array");
        for (const auto& element : *ids) {
            Asset entry = Asset::fromJson(element);
            // The id is copied out first because the entry itself is moved away in the call that
            // uses the id as its key.
            std::string id = entry.getId();
            t.entries.insert_or_assign(std::move(id), std::move(entry));
        }
    }
    // Gathered apart from the shared table, so an error halfway through the list cannot leave it
    // half filled.
    std::map<std::string, std::vector<std::string>> families;
    auto fams = catalogue.find("families");
    if (fams != catalogue.end() && !fams->is_null()) {
        if (!fams->is_array()) throw catalogueError("[Assets] \"families\" of the catalogue is not an array");
        for (const auto& f : *fams) {
            auto name = f.is_object() ? f.find("name") : f.end();
            if (!f.is_object() || name == f.end() || !name->is_string())
                throw catalogueError("[Assets] a family of the catalogue has no text \"name\"");
            std::string where = "the family " + name->get<std::string>();
            auto list = f.find("family");
            std::vector<std::string> members;
            // A missing or null list still makes a family: getFamily then returns an empty list,
            // not nullopt.
            if (list != f.end() && !list->is_null()) {
                if (!list->is_array()) throw catalogueError("[Assets] \"family\" of " + where + " is not an array");
                for (const auto& id : *list) {
                    if (!id.is_string()) throw catalogueError("[Assets] " + where + " lists an id that is not a text");
                    members.push_back(id.get<std::string>());
                }
            }
            // Lists of one name are not merged: a family given as [a, b] and later as [c] ends as
            // [c].
            families.insert_or_assign(name->get<std::string>(), std::move(members));
        }
    }
    t.families = std::move(families);
}

void Assets::clear() {
    tables().entries.clear();
    tables().families.clear();
}

// The reference points into the map, so it must not be kept across init or clear.
const Asset& Assets::getByName(const std::string& id) {
    const auto& entries = tables().entries;
    auto it = entries.find(id);
    if (it == entries.end()) throw platform::Error("id = " + id + " not found");
    return it->second;
}

bool Assets::has(const std::string& id) { return tables().entries.count(id) != 0; }

std::optional<std::vector<std::string>> Assets::getFamily(const std::string& name) {
    const auto& families = tables().families;
    auto it = families.find(name);
    if (it == families.end()) return std::nullopt;
    return it->second;
}

std::int32_t Assets::getTreeRevision() { return getByName(STAGE_TREE_ID).getRevision(); }

std::size_t Assets::size() { return tables().entries.size(); }

}  // namespace rabbit
