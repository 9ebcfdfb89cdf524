/*
 * Builds short animations of pictures and plays each once. A factory adds the pictures, places the
 * effect and stores one combined tween; being added to a parent then starts it through the ADDED
 * listener. The tween's completion leads to end, which calls back, clears the children and leaves
 * the parent. The tweens point at the pictures by raw pointer, so the effect has to own both.
 */
#include "ui/UIEffect.h"

#include <algorithm>
#include <cmath>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "ui/utils/DisplayProperty.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

std::shared_ptr<platform::DisplayObject> picture(const char* name) {
    // Without loaded system assets the effect still gets a picture, the placeholder, so the
    // factories need no check of their own.
    if (SystemAssets::assets) return SystemAssets::assets->getImage(name);
    return std::make_shared<platform::Image>(AssetProvider::placeholder());
}

double radians(double angle) { return angle * MathEx::PI / MathEx::DIV; }

}  // namespace

UIEffect::UIEffect() {
    addEventListener(platform::DisplayEvents::ADDED, [this](platform::Event& e) {
        // An ADDED event that reaches the effect from one of its children must not start it.
        if (e.target() == this) start();
    });
}

void UIEffect::start() {
    // An effect made without a factory has no tween to play. One moved to another parent while
    // playing goes on undisturbed, and a finished one does not play again.
    if (tween_.isNone() || tween_.isActive() || tween_.isComplete()) return;
    setTouchable(false);
    tween_.onComplete([this] { end(); }).owner(lifetime()).play();
}

void UIEffect::end() {
    // The parent may hold the last reference: keep the effect until the call is over.
    auto self = shared_from_this();
    // Runs before the clean-up, so the callback still finds the effect's pictures and parent in
    // place.
    if (onComplete) onComplete();
    removeChildren(0, -1, true);
    removeFromParent(true);
}

void UIEffect::dispose() {
    // An effect disposed before its end never calls back, and whatever the callback captured is
    // released here.
    onComplete = nullptr;
    platform::Sprite::dispose();
}

std::shared_ptr<UIEffect> UIEffect::tapCircle(double x, double y) {
    auto effect = std::make_shared<UIEffect>();
    effect->setPosition(x, y);
    auto circle = effect->addChild(picture(CIRCLE));
    circle->setScale(0.2);
    auto t = platform::Tween::seconds(0.6, platform::Easing::cubicOut);
    t.to(DisplayProperty::scaleX(circle.get()), 2).to(DisplayProperty::scaleY(circle.get()), 2).to(DisplayProperty::alpha(circle.get()), 0);
    effect->tween_ = t;
    return effect;
}

std::shared_ptr<UIEffect> UIEffect::tapLight(double x, double y, int lightNumber) {
    auto effect = std::make_shared<UIEffect>();
    effect->setPosition(x, y);
    std::vector<platform::Tween> sparks;
    // Each spark flies from the centre in its own direction, 40 to 100 units far, and takes 0.32
    // to 0.8 seconds.
    for (int i = 0; i < lightNumber; ++i) {
        auto light = effect->addChild(picture(LIGHT));
        light->setScale(MathEx::rand(0.5, 1));
        const double dir = MathEx::rand(0, 256);
        const double distance = 100 * MathEx::rand(0.4, 1);
        const double time = 0.8 * MathEx::rand(0.4, 1);
        auto move = platform::Tween::seconds(time, platform::Easing::cubicOut);
        move.to(DisplayProperty::x(light.get()), std::cos(radians(dir)) * distance).to(DisplayProperty::y(light.get()), std::sin(radians(dir)) * distance);
        auto fade = platform::Tween::seconds(time);
        fade.to(DisplayProperty::alpha(light.get()), 0);
        // Both tweens share one time, so a spark is fully faded just as it arrives.
        sparks.push_back(platform::Tween::parallel({move, fade}));
    }
    effect->tween_ = platform::Tween::parallel(std::move(sparks));
    return effect;
}

std::shared_ptr<UIEffect> UIEffect::purpleSmokeOval(double x, double y, int smokeNumber, double size, double smokeScale,
                                                    double time, double sizeRandomRate, double timeRandomRate,
                                                    double aspectRatio) {
    auto effect = std::make_shared<UIEffect>();
    std::vector<double> angles;
    // All directions are drawn before any puff is made, because the order of adding the children
    // is the order of drawing, and it has to follow the sorted angles.
    for (int i = 0; i < smokeNumber; ++i) angles.push_back(MathEx::rand(0, 256));
    // Puffs that end farther back are drawn under the nearer ones.
    std::stable_sort(angles.begin(), angles.end(),
                     [](double a, double b) { return std::sin(radians(a)) < std::sin(radians(b)); });
    std::vector<platform::Tween> parts;
    for (double angle : angles) {
        auto smoke = effect->addChild(picture(SMOKE));
        smoke->setScale(smokeScale);
        smoke->setRotation(MathEx::rand(0, 2 * MathEx::PI));
        // With a size of 100 and a rate of 0.5 the distance is 50 to 100; an aspect ratio of 2
        // then stretches only the x part, up to 200, which makes the oval.
        const double distance = size * MathEx::rand(1 - sizeRandomRate, 1);
        const double t = time * MathEx::rand(1 - timeRandomRate, 1);
        const double s = std::sin(radians(angle));
        auto move = platform::Tween::seconds(t, platform::Easing::cubicOut);
        move.to(DisplayProperty::x(smoke.get()), distance * std::cos(radians(angle)) * aspectRatio).to(DisplayProperty::y(smoke.get()), distance * s);
        auto rest = platform::Tween::seconds(t);
        // The final scale follows the sine of the direction: 0 for a puff going straight back, 0.6
        // for one going sideways and 1.2 for one coming straight forward, whatever smokeScale it
        // began with.
        rest.to(DisplayProperty::alpha(smoke.get()), 0)
            .to(DisplayProperty::scaleX(smoke.get()), (s + 1) * 1.8 / 3)
            .to(DisplayProperty::scaleY(smoke.get()), (s + 1) * 1.8 / 3)
            .to(DisplayProperty::rotation(smoke.get()), MathEx::rand(MathEx::PI / 2, 2 * MathEx::PI));
        parts.push_back(platform::Tween::parallel({move, rest}));
    }
    effect->setPosition(x, y);
    auto rise = platform::Tween::seconds(time);
    // The whole effect drifts up by size while its puffs spread inside it. This part runs for the
    // full time, so the effect does not end early when all the puffs drew shorter times.
    rise.by(DisplayProperty::y(effect.get()), -size);
    parts.push_back(rise);
    effect->tween_ = platform::Tween::parallel(std::move(parts));
    return effect;
}

}  // namespace rabbit
