/*
 * Keeps a stream of light rays alive over the screen, blended additively with a fixed glow beneath
 * them. main adds a ray at a steady interval, then steps the live rays and drops those that have
 * shrunk away, while scroll shifts and wraps them as the world moves. The first ray's picture
 * fixes the band that later rays share, and each ray carries its own copy for the wrap.
 */
#include "game/actor/scenery/ScreenLight.h"

#include <algorithm>
#include <cmath>

#include "core/AppInfo.h"
#include "display/CustomBlendMode.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IPicture.h"
#include "game/level/LevelMedia.h"
#include "platform/display/DisplayObject.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

// The picture's pivot and size, or none for a picture that draws nothing.
platform::DisplayObject* displayOf(IPicture& picture) { return dynamic_cast<platform::DisplayObject*>(&picture); }

}  // namespace

void ScreenLight::initialize() {
    registerActor(ActorManager::PRIO_GROUND);
    registerGraphic(ActorManager::LAYER_SCREEN);
    graphic().setBlendMode(CustomBlendMode::CUSTOM_ADD);
    glow_ = LevelMedia::get().getImage(LIGHT_IMAGE, 0);
    glow_->setScaleX(GLOW_SCALE);
    glow_->setScaleY(GLOW_SCALE);
    graphic().addChild(glow_);
}

void ScreenLight::addRay() {
    Light ray;
    ray.image = LevelMedia::get().getImage(LIGHT_IMAGE, 0);
    platform::DisplayObject* display = displayOf(*ray.image);
    // The pivot sits mid-way along the top edge, so a ray widens evenly to both sides; it must be
    // set before pivotX is read for the band.
    if (display) display->setPivot(display->getBounds(display).width / 2, 0);
    ray.image->setScaleX(0);
    ray.image->setScaleY(RAY_LENGTH_SCALE);
    ray.image->setRotation(RAY_ROTATION);
    if (!bandFixed_) {
        const double width = AppInfo::view().width;
        const double pivotX = display ? display->pivotX() : 0;
        // A ray at scale 0 across is a line: its slanted extent is the length turned by the slant.
        const double height = display ? display->getBounds(display).height : 0;
        // sin(0.5) is about 0.48, so a picture 100 units high widens the band by about 240.
        const double slanted = std::abs(std::sin(RAY_ROTATION)) * height * RAY_LENGTH_SCALE;
        left_ = -width / 2 - pivotX;
        range_ = width + slanted;
        bandFixed_ = true;
    }
    ray.left = left_;
    ray.range = range_;
    ray.image->setX(left_ + MathEx::random() * range_);
    ray.image->setY(RAY_TOP);
    ray.baseLength = MathEx::rand(1, 7);
    ray.baseAlpha = MathEx::rand(0.6, 1);
    ray.speed = MathEx::rand(1, 2);
    ray.depth = MathEx::rand(-1, 1);
    ray.size = 0;
    ray.spread = SPREAD_START;
    graphic().addChild(ray.image);
    rays_.push_back(std::move(ray));
}

void ScreenLight::main() {
    if (count_ % RAY_INTERVAL == 0) addRay();
    for (auto it = rays_.begin(); it != rays_.end();) {
        Light& ray = *it;
        ray.image->setScaleX(ray.size);
        ray.image->setScaleY(ray.baseLength + 3 * ray.depth);
        // While spread is positive it dims the ray, by 0.4 at the start and by nothing once growth
        // stops. The second factor is 1 at depth 0 and 0 at depth 1 or -1.
        ray.image->setAlpha((ray.baseAlpha + std::min(-20 * ray.spread, 0.0)) *
                            (1 - std::abs(std::sin(ray.depth * MathEx::PI / 2))));
        // Spread falls from 0.02 through zero, so a ray is widest, about 1.01, after some 100
        // steps and is dropped after about 201.
        ray.size += ray.spread;
        ray.spread -= SPREAD_DECAY;
        if (ray.size < 0) {
            if (auto* display = displayOf(*ray.image)) display->removeFromParent(true);
            ray.image->setVisible(false);
            it = rays_.erase(it);
        } else {
            ++it;
        }
    }
    ++count_;
}

void ScreenLight::scroll(double dx, double dy) {
    for (Light& ray : rays_) {
        const double sx = dx * ray.speed, sy = dy * ray.speed;
        ray.image->setX(MathEx::repeat(ray.image->x() - (sx + sy / 4) - ray.left, ray.range) + ray.left);
        // Depth wraps between -1 and 1, where the ray is invisible, so its jump in length is not
        // seen.
        ray.depth = MathEx::repeat(ray.depth - sy / 500 + 1, 2) - 1;
    }
}

}  // namespace rabbit
