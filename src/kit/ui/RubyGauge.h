// RubyGauge: the ruby half of the status bar: the player's rubies, paid and free together, and
// the plus button that opens the ruby shop.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/display/Sprite.h"

namespace platform {
class TextField;
}

namespace rabbit {

class DesignedSprite;
class SpriteButton;
class UserData;

class RubyGauge : public platform::Sprite {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/RUBY_GAUGE";
    static constexpr const char* FONT = "RocknRollStd";

    explicit RubyGauge(const UserData& userdata);

    // The number, in plain decimal.
    void setValue(std::int64_t n);
    const std::shared_ptr<SpriteButton>& addTokenButton() const { return _addTokenButton; }
    const std::shared_ptr<platform::TextField>& text() const { return text_; }
    const std::shared_ptr<DesignedSprite>& gauge() const { return gauge_; }

private:
    std::shared_ptr<DesignedSprite> gauge_;
    std::shared_ptr<platform::TextField> text_;
    std::shared_ptr<SpriteButton> _addTokenButton;
};

}  // namespace rabbit
