// TransitionHole: the iris of the scene transitions: the curtain pattern over the whole view
// except inside a circle of diameter `size` centred `posX` right of the view's centre and `posY`
// below its top, with a soft shadow under the rim. Size 0 covers the view; it disposes itself when
// it leaves the stage.
#pragma once

#include <memory>

#include "platform/display/Sprite.h"

namespace platform {
class Image;
class PixelMaskDisplayObject;
}

namespace rabbit {

class Curtain;

class TransitionHole : public platform::Sprite {
public:
    static constexpr const char* SHADOW = "OBJ_CIRCLE_SHADOW";
    // The mask is drawn at half resolution.
    static constexpr double MASK_SCALE = 0.5;
    static constexpr double SHADOW_OFFSET = 10;

    TransitionHole();

    double posX() const { return _posX; }
    double posY() const { return _posY; }
    double size() const { return _size; }
    void setPosX(double v);
    void setPosY(double v);
    void setSize(double v);

    const std::shared_ptr<platform::Image>& circle() const { return circle_; }
    const std::shared_ptr<platform::Image>& shadow() const { return shadow_; }
    const std::shared_ptr<Curtain>& pattern() const { return pattern_; }

private:
    void update();

    std::shared_ptr<platform::PixelMaskDisplayObject> container_;
    std::shared_ptr<Curtain> pattern_;
    std::shared_ptr<platform::Image> circle_;
    std::shared_ptr<platform::Image> shadow_;
    double _posX = 0;
    double _posY = 0;
    double _size = 0;
};

}  // namespace rabbit
