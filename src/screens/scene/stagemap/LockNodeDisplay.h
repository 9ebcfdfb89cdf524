// LockNodeDisplay: the button of a star gate: the lock with its balloon, which tells how many
// stars are still missing, that the gate can be opened, or (while the gate cannot be reached)
// how many it asks; it plays the opening once the unlock call has succeeded.
#pragma once

#include "scene/stagemap/NodeDisplay.h"

namespace platform {
class TextField;
}

namespace rabbit {

class LockNodeDisplay : public NodeDisplay {
public:
    static constexpr const char* STAGE_SELECT_LOCK = "STAGE_SELECT_LOCK";
    static constexpr const char* STAGE_SELECT_LOCK_D = "STAGE_SELECT_LOCK_D";
    static constexpr const char* STAGE_SELECT_BALLOON = "STAGE_SELECT_BALLOON";
    static constexpr const char* FUKISASHI_LOCK = "FUKISASHI_LOCK";
    static constexpr const char* FUKISASHI_LOCK_TEXT = "FUKISASHI_LOCK_TEXT";
    static constexpr const char* FUKISASHI_TAP = "FUKISASHI_TAP";
    static constexpr double ICON_Y = -40;

    LockNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata);

    void refresh(const StageTree& tree, UserData& userdata) override;
    // Opens the gate; resolves with the server's answer once the smoke has gone.
    platform::Promise<nlohmann::json> unlock(nlohmann::json result);

    double iconRolls() const { return iconRollsValue(); }
    void setIconRolls(double value) { setIconRollsValue(value); }
    const std::shared_ptr<platform::DisplayObject>& lockIcon() const { return icon_; }
    const std::shared_ptr<platform::Image>& balloon() const { return balloon_; }
    const std::shared_ptr<platform::Image>& textPrefixImage() const { return textPrefixImage_; }
    const std::shared_ptr<platform::TextField>& balloonText() const { return balloonText_; }

private:
    std::shared_ptr<platform::Image> balloon_;
    std::shared_ptr<platform::Image> textPrefixImage_;
    std::shared_ptr<platform::TextField> balloonText_;
};

}  // namespace rabbit
