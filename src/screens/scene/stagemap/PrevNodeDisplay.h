// PrevNodeDisplay: the button of the way back to the previous area: the tile and its icon; it reacts once the node is selectable.
#pragma once

#include "scene/stagemap/NodeDisplay.h"

namespace rabbit {

class PrevNodeDisplay : public NodeDisplay {
public:
    static constexpr const char* ICON = "STAGE_SELECT_PREV";
    static constexpr double ICON_Y = -60;

    PrevNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata);
    void refresh(const StageTree& tree, UserData& userdata) override;
};

}  // namespace rabbit
