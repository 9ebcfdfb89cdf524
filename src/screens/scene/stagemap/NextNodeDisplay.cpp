/*
 * Draws the tile and an icon 60 units above its origin through refreshWithIcon(), at construction
 * and on refresh().
 */
#include "scene/stagemap/NextNodeDisplay.h"

namespace rabbit {

NextNodeDisplay::NextNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata)
    : NodeDisplay(std::move(node)) {
    NextNodeDisplay::refresh(tree, userdata);
}

void NextNodeDisplay::refresh(const StageTree& tree, UserData& userdata) { refreshWithIcon(tree, userdata, ICON, ICON_Y); }

}  // namespace rabbit
