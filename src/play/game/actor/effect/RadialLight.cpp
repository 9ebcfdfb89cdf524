/*
 * Builds the rays at once in initialize, hidden, and gives each a tween series that waits its
 * turn, shows the ray, stretches and fades it, and then reports its end. The series run in
 * parallel on the actor's tween clock, and the shared count of ended rays decides when the actor
 * goes.
 */
#include "game/actor/effect/RadialLight.h"

#include "game/actor/ActorGraphic.h"
#include "game/actor/ActorManager.h"
#include "game/actor/effect/TriangleLight.h"
#include "ui/utils/DisplayProperty.h"
#include "utils/MathEx.h"

namespace rabbit {

void RadialLight::initialize() {
    registerEffect(ActorManager::LAYER_SCREEN);
    setScale(scale_);
    std::vector<platform::Tween> all;
    for (int i = 0; i < RAYS; ++i) {
        auto ray = std::make_shared<TriangleLight>(color_);
        ray->setScale(5, 20);
        // Steps of 9 degrees, so 40 rays make one full turn; a change of RAYS needs a new divisor.
        ray->setRotation(-i * MathEx::PI / 20);
        ray->setVisible(false);
        // The qualified name picks the addChild of Sprite itself, as a ray is a plain display
        // object and not a picture from the level media.
        actorGraphic()->platform::Sprite::addChild(ray);
        rays_.push_back(ray);
        auto scaleX = DisplayProperty::scaleX(ray.get());
        auto scaleY = DisplayProperty::scaleY(ray.get());
        auto alpha = DisplayProperty::alpha(ray.get());
        auto rotation = DisplayProperty::rotation(ray.get());
        // The callback holds the ray weakly, so it does not prolong its life.
        std::weak_ptr<TriangleLight> weak = ray;
        all.push_back(platform::Tween::series({
            platform::Tween::wait(RAY_DELAY * i),
            platform::Tween::call([weak] {
                if (auto r = weak.lock()) r->setVisible(true);
            }),
            platform::Tween::parallel({
                platform::Tween::seconds(RAY_SECONDS, platform::Easing::quartOut).to(scaleX, 50),
                platform::Tween::seconds(RAY_SECONDS, platform::Easing::quadOut)
                    .to(alpha, 0.1)
                    .to(scaleY, 0)
                    .by(rotation, MathEx::rand(-1, 1)),
            }),
            platform::Tween::call([this] {
                // The last ray starts at 0.195 s and ends at 1.095 s, which brings the count to
                // RAYS.
                if (++ended_ == RAYS) vanish();
            }),
        }));
    }
    play(platform::Tween::parallel(std::move(all)));
}

}  // namespace rabbit
