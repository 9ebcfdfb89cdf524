/*
 * Builds small one-shot animations as sprites that play themselves. A factory creates the
 * pictures, adds them to the effect and stores one combined tween, but nothing moves yet. Adding
 * the effect to a parent starts the tween, and its end runs the callback, empties the effect and
 * takes it off its parent. The tweens refer to the pictures by plain pointer, so the effect's
 * child list is what keeps them alive while it plays.
 */
#include "display/UIEffect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

std::shared_ptr<platform::Image> picture(const char* name) {
    // Before the system asset group exists a placeholder image stands in, so an effect can still
    // be built and played.
    return SystemAssets::assets ? SystemAssets::assets->getImage(name)
                                : std::make_shared<platform::Image>(AssetProvider::placeholder());
}

// MathEx::DIV is the number of angle units in half a turn, so an angle equal to it gives PI.
double radians(double angle) { return angle * MathEx::PI / MathEx::DIV; }

platform::TweenProperty prop(const std::shared_ptr<platform::DisplayObject>& o, double (platform::DisplayObject::*get)() const,
                             void (platform::DisplayObject::*set)(double)) {
    // The getter and setter hold a plain pointer and do not keep the object alive. Whoever builds
    // a tween from them must add the object to the effect.
    platform::DisplayObject* p = o.get();
    return {[p, get] { return (p->*get)(); }, [p, set](double v) { (p->*set)(v); }};
}

platform::TweenProperty scaleOf(const std::shared_ptr<platform::DisplayObject>& o) {
    platform::DisplayObject* p = o.get();
    return {[p] { return p->scaleX(); }, [p](double v) { p->setScale(v); }};
}

}  // namespace

UIEffect::UIEffect() {
    addEventListener(platform::DisplayEvents::ADDED, [this](platform::Event& e) {
        // The target check leaves out events that concern other objects, such as children, and the
        // flag keeps a second adding from starting the tween again.
        if (e.target() == this && !started_) start();
    });
}

// Ends the owner that the tween was bound to in start, since an effect may be destroyed before its
// animation is over.
UIEffect::~UIEffect() { owner_.dispose(); }

void UIEffect::start() {
    // Set before the tween runs, because without a clock the whole animation ends inside this
    // call.
    started_ = true;
    setTouchable(false);
    // The completion handler and the owner are set before playing, as the tween may finish at
    // once.
    tween_.onComplete([this] { finish(); });
    tween_.owner(owner_);
    if (platform::TweenClock* clock = platform::TweenClock::currentOrNull()) {
        tween_.play(*clock);
    } else {
        // With no tween clock to drive it, the tween is taken straight to its end instead of
        // waiting in the parent.
        tween_.playManual();
        tween_.finish();
    }
}

void UIEffect::finish() {
    // Keeps itself alive until it is done leaving its parent.
    auto self = shared_from_this();
    // Called before the removals, so the callback still finds the effect with its children and its
    // parent.
    if (onComplete) onComplete();
    removeChildren(0, -1, true);
    removeFromParent(true);
}

std::shared_ptr<UIEffect> UIEffect::tapCircle(double x, double y) {
    auto effect = std::make_shared<UIEffect>();
    effect->setPosition(x, y);
    auto circle = picture(CIRCLE);
    circle->setScale(0.2);
    effect->addChild(circle);
    // Over 0.6 seconds the circle grows from scale 0.2 to 2, ten times its starting size, while it
    // fades out.
    effect->tween_ = platform::Tween::seconds(0.6, platform::Easing::cubicOut)
                         .to(scaleOf(circle), 2)
                         .to(prop(circle, &platform::DisplayObject::alpha, &platform::DisplayObject::setAlpha), 0);
    return effect;
}

// Sparks fly from the effect's position in random directions, with the tween of each running
// beside the others.
std::shared_ptr<UIEffect> UIEffect::tapLight(double x, double y, int lightNumber) {
    auto effect = std::make_shared<UIEffect>();
    effect->setPosition(x, y);
    std::vector<platform::Tween> sparks;
    for (int i = 0; i < lightNumber; ++i) {
        auto spark = picture(LIGHT);
        spark->setScale(MathEx::rand(0.5, 1));
        effect->addChild(spark);
        const double dir = MathEx::rand(0, 256);
        // The factors give distances from 40 to 100 and, below, times from 0.32 to 0.8 seconds, so
        // the sparks spread and vanish unevenly.
        const double distance = 100 * MathEx::rand(0.4, 1);
        const double time = 0.8 * MathEx::rand(0.4, 1);
        sparks.push_back(platform::Tween::parallel({
            platform::Tween::seconds(time, platform::Easing::cubicOut)
                .to(prop(spark, &platform::DisplayObject::x, &platform::DisplayObject::setX), MathEx::vx(dir, distance))
                .to(prop(spark, &platform::DisplayObject::y, &platform::DisplayObject::setY), MathEx::vy(dir, distance)),
            platform::Tween::seconds(time).to(prop(spark, &platform::DisplayObject::alpha, &platform::DisplayObject::setAlpha), 0),
        }));
    }
    effect->tween_ = platform::Tween::parallel(std::move(sparks));
    return effect;
}

// Puffs spread from a common centre onto an oval while the whole cloud rises. The random rates
// shorten distance and time: with a size of 100 and a rate of 0.5, a puff travels 50 to 100.
std::shared_ptr<UIEffect> UIEffect::purpleSmokeOval(double x, double y, int smokeNumber, double size, double smokeScale,
                                                    double time, double sizeRandomRate, double timeRandomRate,
                                                    double aspectRatio) {
    auto effect = std::make_shared<UIEffect>();
    std::vector<double> angles;
    // The angles are drawn before any puff is made, because the order of the children decides what
    // covers what and must follow the sorted angles.
    for (int i = 0; i < smokeNumber; ++i) angles.push_back(MathEx::rand(0, 256));
    // Puffs that end farther back are drawn first, under the nearer ones.
    std::sort(angles.begin(), angles.end(),
              [](double a, double b) { return std::sin(radians(a)) < std::sin(radians(b)); });
    auto holder = std::make_shared<platform::Sprite>();
    std::vector<platform::Tween> parts;
    for (double angle : angles) {
        auto puff = picture(PURPLE_SMOKE);
        puff->setScale(smokeScale);
        puff->setRotation(MathEx::rand(0, 2 * MathEx::PI));
        holder->addChild(puff);
        const double distance = size * MathEx::rand(1 - sizeRandomRate, 1);
        const double t = time * MathEx::rand(1 - timeRandomRate, 1);
        // The sine runs from -1 at the back to 1 at the front. The final scale (s + 1) * 1.8 / 3
        // is therefore 0 at the back, 0.6 at the sides and 1.2 at the front, whatever the starting
        // scale was.
        const double s = std::sin(radians(angle));
        parts.push_back(platform::Tween::parallel({
            platform::Tween::seconds(t, platform::Easing::cubicOut)
                .to(prop(puff, &platform::DisplayObject::x, &platform::DisplayObject::setX),
                    distance * std::cos(radians(angle)) * aspectRatio)
                .to(prop(puff, &platform::DisplayObject::y, &platform::DisplayObject::setY), distance * s),
            platform::Tween::seconds(t)
                .to(prop(puff, &platform::DisplayObject::alpha, &platform::DisplayObject::setAlpha), 0)
                .to(scaleOf(puff), (s + 1) * NEAR_SCALE_RATE / 3)
                .to(prop(puff, &platform::DisplayObject::rotation, &platform::DisplayObject::setRotation),
                    MathEx::rand(MathEx::PI / 2, 2 * MathEx::PI)),
        }));
    }
    // The position is given to the holder and not to the effect, so the rise below can end at y -
    // size in the same coordinates.
    holder->setPosition(x, y);
    effect->addChild(holder);
    // The rise moves the holder alone, so it adds to the puffs' own paths without two tweens
    // setting the same property. It lasts the full time, which the puffs' shortened times stay
    // within for rates from 0 to 1.
    parts.push_back(platform::Tween::seconds(time).to(
        prop(holder, &platform::DisplayObject::y, &platform::DisplayObject::setY), y - size));
    effect->tween_ = platform::Tween::parallel(std::move(parts));
    return effect;
}

}  // namespace rabbit
