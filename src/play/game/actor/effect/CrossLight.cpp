/*
 * Runs on tweens alone: one series set up in initialize adds the sparkles at intervals and finally
 * removes the actor, while each sparkle plays its own series beside it. The end delay has to
 * outlast the last sparkle, which starts at 0.24 s and runs 1.2 s, so it is over at 1.44 s.
 */
#include "game/actor/effect/CrossLight.h"

#include <vector>

#include "display/CustomBlendMode.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IPicture.h"
#include "game/actor/PictureProperty.h"
#include "platform/display/DisplayObject.h"
#include "utils/MathEx.h"

namespace rabbit {

void CrossLight::initialize() {
    registerEffect(ActorManager::LAYER_SCREEN);
    std::vector<platform::Tween> steps{platform::Tween::wait(START_DELAY)};
    for (int i = 0; i < SPARKLES; ++i) {
        steps.push_back(platform::Tween::call([this] { addSparkle(); }));
        steps.push_back(platform::Tween::wait(SPARKLE_INTERVAL));
    }
    steps.push_back(platform::Tween::wait(END_DELAY));
    steps.push_back(platform::Tween::call([this] { vanish(); }));
    play(platform::Tween::series(std::move(steps)));
}

void CrossLight::addSparkle() {
    ++added_;
    auto sparkle = addImage(PICTURE);
    // The pivot goes to the centre first, so that the rotation and the scaling below work around
    // the middle of the picture.
    centrePivot(*sparkle);
    sparkle->setX(MathEx::rand(-200, 200));
    sparkle->setY(MathEx::rand(-150, 150));
    sparkle->setRotation(MathEx::PI / 4);
    sparkle->setAlpha(0);
    sparkle->setScaleX(0);
    sparkle->setScaleY(0);
    sparkle->setBlendMode(CustomBlendMode::CUSTOM_ADD);
    auto scale = PictureProperty::scale(sparkle);
    auto alpha = PictureProperty::alpha(sparkle);
    // The closing callback holds the picture weakly, so it does not keep it alive, and does
    // nothing if the picture is already gone.
    std::weak_ptr<IPicture> weak = sparkle;
    const double peak = MathEx::rand(4, 12);
    // Grows from 0 to its peak in 0.2 s, then shrinks back to 0 over 1 s and leaves the graphic.
    play(platform::Tween::series({
        platform::Tween::seconds(0.2, platform::Easing::quartIn).to(scale, peak).to(alpha, 1),
        platform::Tween::seconds(1, platform::Easing::expoOut).to(scale, 0).to(alpha, 1),
        platform::Tween::call([weak] {
            auto picture = weak.lock();
            if (auto* display = dynamic_cast<platform::DisplayObject*>(picture.get())) display->removeFromParent(true);
        }),
    }));
}

}  // namespace rabbit
