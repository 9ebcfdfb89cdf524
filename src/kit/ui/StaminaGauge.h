// StaminaGauge: the stamina half of the status bar: five points, the time to the next point
// counting down every frame ("1:05"; "+2" above the maximum), and the plus button that buys a
// refill, shown only while the stamina is below the maximum. It follows the player data's clock
// while it is in a running display tree.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/Sprite.h"

namespace platform {
class TextField;
}

namespace rabbit {

class DesignedSprite;
class SpriteButton;
class UserData;

class StaminaGauge : public platform::Sprite {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/STAMINA_GAUGE";
    static constexpr const char* FONT = "RocknRollStd";
    static constexpr int POINTS = 5;

    explicit StaminaGauge(std::shared_ptr<UserData> userdata);

    // Shows that many points, and the plus button while it is below the maximum.
    void setValue(std::int32_t n);
    std::int32_t value() const { return _value; }
    const std::shared_ptr<SpriteButton>& healStaminaButton() const { return _healStaminaButton; }
    const std::shared_ptr<platform::TextField>& text() const { return text_; }
    const std::shared_ptr<DesignedSprite>& gauge() const { return gauge_; }
    const std::vector<std::shared_ptr<platform::DisplayObject>>& stamina() const { return stamina_; }

    // One frame's step: the refill clock, the points and the text.
    void step();

private:
    std::shared_ptr<UserData> userdata_;
    std::shared_ptr<DesignedSprite> gauge_;
    std::vector<std::shared_ptr<platform::DisplayObject>> stamina_;
    std::shared_ptr<platform::TextField> text_;
    std::int32_t _value = 0;
    std::shared_ptr<SpriteButton> _healStaminaButton;
};

}  // namespace rabbit
