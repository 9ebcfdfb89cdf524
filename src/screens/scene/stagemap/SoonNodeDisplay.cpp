/*
 * Draws the tile and an icon 60 units above its origin through refreshWithIcon(), at construction
 * and on refresh().
 */
#include "scene/stagemap/SoonNodeDisplay.h"

namespace rabbit {

SoonNodeDisplay::SoonNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata)
    : NodeDisplay(std::move(node)) {
    SoonNodeDisplay::refresh(tree, userdata);
}

void SoonNodeDisplay::refresh(const StageTree& tree, UserData& userdata) { refreshWithIcon(tree, userdata, ICON, ICON_Y); }

}  // namespace rabbit
