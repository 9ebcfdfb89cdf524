// UIEffect: a self-playing effect sprite of the interface (the tap circle, the tap light burst,
// the purple smoke of opening map nodes): it starts when it is added to a parent, runs on the
// tween clock in seconds, then calls onComplete and frees itself.
#pragma once

#include <functional>
#include <memory>

#include "platform/display/Sprite.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenOwner.h"

namespace rabbit {

class UIEffect : public platform::Sprite {
public:
    static constexpr const char* CIRCLE = "UI_EFFECT_CIRCLE";
    static constexpr const char* LIGHT = "UI_EFFECT_LIGHT";
    static constexpr const char* PURPLE_SMOKE = "UI_EFFECT_PURPLESMOKE";
    // Puffs at the front of the oval end this much larger than at its sides.
    static constexpr double NEAR_SCALE_RATE = 1.8;

    static std::shared_ptr<UIEffect> purpleSmokeOval(double x, double y, int smokeNumber, double size, double smokeScale,
                                                     double time = 1, double sizeRandomRate = 0.5,
                                                     double timeRandomRate = 0.5, double aspectRatio = 2);
    static std::shared_ptr<UIEffect> tapCircle(double x, double y);
    static std::shared_ptr<UIEffect> tapLight(double x, double y, int lightNumber);

    UIEffect();
    ~UIEffect() override;

    // Runs when the animation has ended, while the effect is still in its parent.
    std::function<void()> onComplete;

    // Whether the animation has started (the effect was added to a parent).
    bool playing() const { return started_; }

private:
    void start();
    void finish();

    platform::Tween tween_;
    platform::TweenOwner owner_;
    bool started_ = false;
};

}  // namespace rabbit
