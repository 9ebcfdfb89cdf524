/*
 * Fetches the design document from the title group anew on each call, and throws with the caller's
 * name in brackets if the group or the document is absent.
 */
#include "scene/title/titleDesign.h"

#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "assets/TitleAssets.h"
#include "platform/runtime/Error.h"

namespace rabbit {

const pugi::xml_document& titleDesign(const std::string& who) {
    if (!TitleAssets::assets) throw platform::Error("[" + who + "] the title group is not loaded");
    auto design = TitleAssets::assets->getXML(TitleAssets::DESIGN_TITLE);
    if (!design) throw platform::Error("[" + who + "] the title group has no " + TitleAssets::DESIGN_TITLE);
    return *design;
}

}  // namespace rabbit
