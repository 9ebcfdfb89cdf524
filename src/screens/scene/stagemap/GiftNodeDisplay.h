// GiftNodeDisplay: the button of a present: the gift box until it is received, then the empty
// box; it plays the opening once the receive call has succeeded.
#pragma once

#include "scene/stagemap/NodeDisplay.h"

namespace rabbit {

class GiftNodeDisplay : public NodeDisplay {
public:
    static constexpr const char* STAGE_SELECT_GIFT = "STAGE_SELECT_GIFT";
    static constexpr const char* STAGE_SELECT_GIFT_NONE = "STAGE_SELECT_GIFT_NONE";
    static constexpr double ICON_Y = -47;

    GiftNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata);

    void refresh(const StageTree& tree, UserData& userdata) override;
    // Opens the box; resolves with the server's answer once the smoke has gone.
    platform::Promise<nlohmann::json> receive(nlohmann::json result);

    double iconRolls() const { return iconRollsValue(); }
    void setIconRolls(double value) { setIconRollsValue(value); }
    const std::shared_ptr<platform::DisplayObject>& icon() const { return icon_; }
};

}  // namespace rabbit
