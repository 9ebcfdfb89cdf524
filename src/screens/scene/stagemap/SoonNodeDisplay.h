// SoonNodeDisplay: the button of the coming-soon mark: the tile and its icon; it reacts once the node is selectable.
#pragma once

#include "scene/stagemap/NodeDisplay.h"

namespace rabbit {

class SoonNodeDisplay : public NodeDisplay {
public:
    static constexpr const char* ICON = "STAGE_SELECT_SOON";
    static constexpr double ICON_Y = -60;

    SoonNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata);
    void refresh(const StageTree& tree, UserData& userdata) override;
};

}  // namespace rabbit
