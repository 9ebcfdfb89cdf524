/*
 * Picks a stage's asset family by scanning the relation table from the top.
 */
#include "assets/GameAssets.h"

#include <pugixml.hpp>

#include "stage/GameNode.h"

namespace rabbit {

std::optional<std::string> GameAssets::getFamilyNameByNode(const pugi::xml_document& relation, const GameNode& node) {
    const std::string timeZone = node.timeZone.toString();
    for (pugi::xml_node element : relation.document_element().children("node")) {
        if (node.areaId != element.attribute("areaId").as_string() || timeZone != element.attribute("timeZone").as_string())
            continue;
        // A matching element without a "family" child does not end the search; a child without a
        // "name" does, giving an empty text.
        pugi::xml_node family = element.child("family");
        if (family) return std::string(family.attribute("name").as_string());
    }
    return std::nullopt;
}

}  // namespace rabbit
