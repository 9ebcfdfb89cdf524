// EventNodeDisplay: the button of a story movie: the tile and its icon; it reacts once the node is selectable.
#pragma once

#include "scene/stagemap/NodeDisplay.h"

namespace rabbit {

class EventNodeDisplay : public NodeDisplay {
public:
    static constexpr const char* ICON = "STAGE_SELECT_EVENT";
    static constexpr double ICON_Y = -40;

    EventNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata);
    void refresh(const StageTree& tree, UserData& userdata) override;
};

}  // namespace rabbit
