// NextNodeDisplay: the button of the way on to the next area: the tile and its icon; it reacts once the node is selectable.
#pragma once

#include "scene/stagemap/NodeDisplay.h"

namespace rabbit {

class NextNodeDisplay : public NodeDisplay {
public:
    static constexpr const char* ICON = "STAGE_SELECT_NEXT";
    static constexpr double ICON_Y = -60;

    NextNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata);
    void refresh(const StageTree& tree, UserData& userdata) override;
};

}  // namespace rabbit
