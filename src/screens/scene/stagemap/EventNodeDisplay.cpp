/*
 * Passes a fixed icon and height to the base class's drawing, once at construction and again on
 * each refresh.
 */
#include "scene/stagemap/EventNodeDisplay.h"

namespace rabbit {

EventNodeDisplay::EventNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata)
    : NodeDisplay(std::move(node)) {
    EventNodeDisplay::refresh(tree, userdata);
}

void EventNodeDisplay::refresh(const StageTree& tree, UserData& userdata) { refreshWithIcon(tree, userdata, ICON, ICON_Y); }

}  // namespace rabbit
