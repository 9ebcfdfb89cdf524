/*
 * Draws the tile alone, whether or not the node is selectable, and disables the button either way;
 * icon_ stays null.
 */
#include "scene/stagemap/NoneNodeDisplay.h"

namespace rabbit {

NoneNodeDisplay::NoneNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata)
    : NodeDisplay(std::move(node)) {
    NoneNodeDisplay::refresh(tree, userdata);
}

void NoneNodeDisplay::refresh(const StageTree& tree, UserData& userdata) {
    resetWithTile(tree, userdata);
    setAlwaysDisabled(true);
}

}  // namespace rabbit
