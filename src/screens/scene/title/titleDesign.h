// titleDesign: the title group's design document "DESIGN_TITLE"; a group or document that is not
// loaded is an error naming the piece that asked for it.
#pragma once

#include <string>

namespace pugi {
class xml_document;
}

namespace rabbit {

// The document lives as long as the title group.
const pugi::xml_document& titleDesign(const std::string& who);

}  // namespace rabbit
