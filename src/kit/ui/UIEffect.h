// UIEffect: a self-playing effect sprite that frees itself when done: the tap circle and tap
// light shown where the player touches the screen, and the purple smoke of opening map nodes.
// A factory builds it; it starts when added to a parent (and stops taking touches); when its
// animation ends it runs onComplete, then leaves its parent and is disposed. One that is never
// added never plays.
#pragma once

#include <functional>
#include <memory>

#include "platform/display/Sprite.h"
#include "platform/tween/Tween.h"

namespace rabbit {

class UIEffect : public platform::Sprite {
public:
    static constexpr const char* CIRCLE = "UI_EFFECT_CIRCLE";
    static constexpr const char* LIGHT = "UI_EFFECT_LIGHT";
    static constexpr const char* SMOKE = "UI_EFFECT_PURPLESMOKE";

    static std::shared_ptr<UIEffect> tapCircle(double x, double y);
    static std::shared_ptr<UIEffect> tapLight(double x, double y, int lightNumber);
    static std::shared_ptr<UIEffect> purpleSmokeOval(double x, double y, int smokeNumber, double size, double smokeScale,
                                                     double time = 1, double sizeRandomRate = 0.5, double timeRandomRate = 0.5,
                                                     double aspectRatio = 2);

    UIEffect();

    // Run when the animation has ended, while the effect is still in its parent.
    std::function<void()> onComplete;
    // The animation, in seconds.
    double duration() const { return tween_.duration(); }
    bool isPlaying() const { return tween_.isActive(); }

    void dispose() override;

private:
    void start();
    void end();

    // Played under the effect's token: it stops when the effect is disposed.
    platform::Tween tween_;
};

}  // namespace rabbit
