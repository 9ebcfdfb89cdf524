/*
 * Builds a named component in three steps, each needing the one before: the system group, its
 * design document, then the designer. The first two throw when absent, so the dereferences in the
 * last line are reached only with both present. The local design pointer holds the document during
 * the build.
 */
#include "ui/utils/systemComponent.h"

#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/runtime/Error.h"
#include "ui/design/DesignedSprite.h"
#include "ui/design/UIDesigner.h"

namespace rabbit {

std::shared_ptr<DesignedSprite> systemComponent(const std::string& name, const std::optional<std::string>& defaultFontName) {
    const auto& assets = SystemAssets::assets;
    if (!assets) throw platform::Error("[" + name + "] needs the system asset group");
    auto design = assets->getXML(SystemAssets::DESIGN_UI);
    if (!design) throw platform::Error(std::string("[") + name + "] the design document " + SystemAssets::DESIGN_UI + " is not loaded");
    return UIDesigner::getComponent(name, *design, *assets, defaultFontName);
}

}  // namespace rabbit
