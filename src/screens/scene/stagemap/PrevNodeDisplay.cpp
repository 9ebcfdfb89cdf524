/*
 * Draws the tile and an icon 60 units above its origin through refreshWithIcon(), at construction
 * and on refresh().
 */
#include "scene/stagemap/PrevNodeDisplay.h"

namespace rabbit {

PrevNodeDisplay::PrevNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata)
    : NodeDisplay(std::move(node)) {
    PrevNodeDisplay::refresh(tree, userdata);
}

void PrevNodeDisplay::refresh(const StageTree& tree, UserData& userdata) { refreshWithIcon(tree, userdata, ICON, ICON_Y); }

}  // namespace rabbit
