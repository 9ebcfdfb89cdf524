// GameStageFailedWindow: the window shown when the last life is lost: a continue for its ruby
// price, or leave. It reports nothing itself: the stage screen wires both buttons and closes the
// window after a continue.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/window/UIWindow.h"

namespace platform {
class TextField;
}

namespace rabbit {

class GameStageFailedWindow : public UIWindow {
public:
    static constexpr double PRICE_WIDTH = 150;
    static constexpr double PRICE_HEIGHT = 60;
    static constexpr double PRICE_SIZE = 32;
    static constexpr unsigned PRICE_COLOR = 0xFFFFFF;
    static constexpr unsigned PRICE_GLOW = 0x3A2A1A;

    explicit GameStageFailedWindow(std::int32_t continuePrice);

    // "×" and the price, inside the continue button left of its centre.
    const std::shared_ptr<platform::TextField>& priceLabel() const { return price_; }

private:
    std::shared_ptr<platform::TextField> price_;
};

}  // namespace rabbit
