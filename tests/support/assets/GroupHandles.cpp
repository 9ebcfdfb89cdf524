/*
 * Fetches the objects an asset group serves for given ids and keeps only weak references, so
 * watching does not itself keep them alive. The constructor picks the getter by catalogue type and
 * labels each object with its id and kind. `alive` later lists the labels of those not yet freed.
 * The handles must be taken while the group still has its entries deployed, as other ids are
 * skipped.
 */
#include "support/assets/GroupHandles.h"

#include <pugixml.hpp>

#include "assets/Asset.h"
#include "assets/AssetProvider.h"
#include "assets/AssetType.h"
#include "assets/Assets.h"
#include "assets/DecodedModel.h"
#include "media/BGM.h"
#include "platform/display/Texture.h"
#include "platform/display/TextureAtlas.h"
#include "platform/timeline/Timeline.h"

namespace testsupport {

GroupHandles::GroupHandles(const rabbit::AssetProvider& group, const std::vector<std::string>& ids) {
    using rabbit::AssetType;
    for (const auto& id : ids) {
        if (!group.isDeployed(id)) continue;
        const rabbit::Asset& entry = rabbit::Assets::getByName(id);
        const AssetType& type = entry.getType();
        const std::string& name = entry.getName();
        // Sheets are recognised by a property of the type, the other kinds by comparing with one
        // type. A type that matches no branch is not watched.
        if (type.isSpriteSheet()) {
            auto atlas = group.getTextureAtlas(name);
            watch(id + " sheet", atlas);
            if (atlas) {
                // The sheet and its texture are watched separately, since something may hold the
                // texture after the sheet is gone. One sheet thus adds two watched objects but one
                // picture.
                watch(id + " picture", atlas->texture());
                ++pictures_;
            }
        } else if (type == AssetType::PNG_TEXTURE || type == AssetType::PACKED_TEXTURE) {
            watch(id + " picture", group.getTexture(name));
            ++pictures_;
        } else if (type == AssetType::SE) {
            watch(id + " sound", group.getSound(name));
            ++sounds_;
        } else if (type == AssetType::BGM) {
            auto track = group.getBGM(name);
            watch(id + " track", track);
            if (track) {
                // A track and its sound are two objects as well, so music adds two handles but
                // counts as one sound.
                watch(id + " sound", track->sound);
                ++sounds_;
            }
        } else if (type == AssetType::REEL_TIMELINE) {
            watch(id + " timeline", group.getReelTimeline(name));
        } else if (type == AssetType::MODEL3D) {
            watch(id + " model", group.getModel3D(name));
        } else if (type == AssetType::XML) {
            watch(id + " document", group.getXML(name));
        } else if (type == AssetType::JSON) {
            watch(id + " document", group.getJSON(name));
        }
    }
}

// An unknown family adds nothing. An id listed in two of the families appears twice, and the
// constructor would then watch it twice.
std::vector<std::string> GroupHandles::familyIds(const std::vector<std::string>& families) {
    std::vector<std::string> ids;
    for (const auto& family : families)
        if (auto members = rabbit::Assets::getFamily(family)) ids.insert(ids.end(), members->begin(), members->end());
    return ids;
}

// Labels come in the order the objects were watched, which follows the order of the ids.
std::string GroupHandles::alive() const {
    std::string out;
    for (const auto& [what, handle] : watched_)
        if (!handle.expired()) out += what + " ";
    return out;
}

}  // namespace testsupport
