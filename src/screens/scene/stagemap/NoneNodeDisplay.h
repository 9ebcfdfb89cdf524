// NoneNodeDisplay: a plain point of the road: only its tile, never tappable.
#pragma once

#include "scene/stagemap/NodeDisplay.h"

namespace rabbit {

class NoneNodeDisplay : public NodeDisplay {
public:
    NoneNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata);
    void refresh(const StageTree& tree, UserData& userdata) override;
};

}  // namespace rabbit
