#include "game/actor/effect/RadialLight.h"

#include "game/actor/ActorGraphic.h"
#include "game/actor/ActorManager.h"
#include "game/actor/effect/TriangleLight.h"
#include "utils/MathEx.h"

namespace rabbit {

void RadialLight::initialize() {
    registerEffect(ActorManager::LAYER_SCREEN);
    setScale(scale_);
    std::vector<platform::Tween> all;
    for (int i = 0; i < RAYS; ++i) {
        auto ray = std::make_shared<TriangleLight>(color_);
        ray->setScale(5, 20);
        ray->setRotation(-i * MathEx::PI / 20);
        ray->setVisible(false);
        actorGraphic()->platform::Sprite::addChild(ray);
        rays_.push_back(ray);
        TriangleLight* r = ray.get();
        platform::TweenProperty scaleX{[r] { return r->scaleX(); }, [r](double v) { r->setScaleX(v); }};
        platform::TweenProperty scaleY{[r] { return r->scaleY(); }, [r](double v) { r->setScaleY(v); }};
        platform::TweenProperty alpha{[r] { return r->alpha(); }, [r](double v) { r->setAlpha(v); }};
        platform::TweenProperty rotation{[r] { return r->rotation(); }, [r](double v) { r->setRotation(v); }};
        all.push_back(platform::Tween::series({
            platform::Tween::wait(RAY_DELAY * i),
            platform::Tween::call([r] { r->setVisible(true); }),
            platform::Tween::parallel({
                platform::Tween::seconds(RAY_SECONDS, platform::Easing::quartOut).to(scaleX, 50),
                platform::Tween::seconds(RAY_SECONDS, platform::Easing::quadOut)
                    .to(alpha, 0.1)
                    .to(scaleY, 0)
                    .by(rotation, MathEx::rand(-1, 1)),
            }),
            platform::Tween::call([this] {
                if (++ended_ == RAYS) vanish();
            }),
        }));
    }
    play(platform::Tween::parallel(std::move(all)));
}

}  // namespace rabbit
