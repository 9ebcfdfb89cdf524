/*
 * Animates on two levels: one endless tween moves and fades the hand image, another fades the
 * whole sprite, so hiding or showing the cursor does not disturb the loop. The loop starts a burst
 * of short-lived sparks at each press. The tweens are owned by the cursor's lifetime, which ends
 * in dispose.
 */
#include "game/ui/TutorialCursor.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "display/CustomBlendMode.h"
#include "platform/display/Image.h"
#include "platform/tween/Easing.h"
#include "ui/utils/DisplayProperty.h"

namespace rabbit {

using platform::Easing;
using platform::Tween;

TutorialCursor::TutorialCursor(double length) : length_(length) {
    hand_ = GameAssets::assets->getImage(OBJ_HAND);
    addChild(hand_);
    setTouchable(false);
    auto* h = hand_.get();
    // One pass lasts 0.5 + 0.2 + 0.05 + 0.2 + 0.6 + 0.2 = 1.75 seconds. The opening sets are
    // needed because the previous pass leaves the hand faded out at the end of the drag.
    loopTween_ = Tween::series({
        Tween::set(DisplayProperty::x(h), ENTER_X),
        Tween::set(DisplayProperty::y(h), ENTER_Y),
        Tween::set(DisplayProperty::alpha(h), 0),
        Tween::seconds(ENTER_SECONDS, Easing::cubicOut)
            .to(DisplayProperty::x(h), 0)
            .to(DisplayProperty::y(h), REST_Y)
            .to(DisplayProperty::alpha(h), 1),
        Tween::wait(HOLD_SECONDS),
        Tween::set(DisplayProperty::x(h), 0),
        Tween::set(DisplayProperty::y(h), PRESS_Y),
        Tween::call([this] { sparkBurst(); }),
        Tween::wait(PRESS_SECONDS),
        Tween::set(DisplayProperty::y(h), 0),
        Tween::wait(RELEASE_WAIT_SECONDS),
        Tween::seconds(DRAG_SECONDS, Easing::cubicInOut).to(DisplayProperty::y(h), length_),
        Tween::seconds(FADE_SECONDS, Easing::cubicOut).to(DisplayProperty::alpha(h), 0),
    });
    loopTween_.loopForever().owner(lifetime()).play();
}

TutorialCursor::~TutorialCursor() {
    // Done here because the base destructor can no longer reach this override.
    if (!isDisposed()) TutorialCursor::dispose();
}

void TutorialCursor::sparkBurst() {
    for (int i = 0; i < SPARKS; ++i) {
        // Steps of 45°: i = 2 sends its spark straight down to (0, 80).
        const double angle = i * std::numbers::pi / 4;
        auto spark = GameAssets::assets->getImage(EFFECT_TOUCH);
        spark->setRotation(angle);
        spark->setBlendMode(CustomBlendMode::CUSTOM_ADD);
        // Inserting at the hand's index puts the spark behind it; the index is asked for again
        // each time because the insertion shifts the hand.
        addChildAt(spark, getChildIndex(hand_.get()));
        auto* s = spark.get();
        // Held weakly so that the completion callback does not keep a removed spark alive.
        std::weak_ptr<platform::Image> weak = spark;
        Tween::parallel({Tween::seconds(SPARK_SECONDS, Easing::quartOut)
                             .to(DisplayProperty::x(s), SPARK_DISTANCE * std::cos(angle))
                             .to(DisplayProperty::y(s), SPARK_DISTANCE * std::sin(angle)),
                         Tween::seconds(SPARK_SECONDS).to(DisplayProperty::alpha(s), 0)})
            .onComplete([weak] {
                if (auto s = weak.lock()) s->removeFromParent(true);
            })
            .owner(lifetime())
            .play();
    }
}

void TutorialCursor::fadeTo(double alpha, double seconds, std::function<void()> then) {
    // The old fade must land before the new follow-up is stored, or its completion could run the
    // new one too early.
    displayTween_.finish();
    displayTween_ = Tween::seconds(seconds, Easing::cubicOut).to(DisplayProperty::alpha(this), alpha);
    afterFade_ = std::move(then);
    if (afterFade_)
        displayTween_.onComplete([this] {
            // Emptied before the call: the vanish disposes the cursor, which clears afterFade_,
            // and a function must not be destroyed while it runs.
            if (auto next = std::exchange(afterFade_, nullptr)) next();
        });
    displayTween_.owner(lifetime()).play();
}

void TutorialCursor::hide() { fadeTo(0, SHOW_SECONDS); }

void TutorialCursor::show() { fadeTo(1, SHOW_SECONDS); }

void TutorialCursor::fadeOutAndVanish() {
    fadeTo(0, VANISH_SECONDS, [this] {
        // Keeps the cursor alive through dispose, since leaving the parent may drop the last other
        // reference.
        auto self = shared_from_this();
        removeFromParent(false);
        dispose();
    });
}

void TutorialCursor::dispose() {
    if (isDisposed()) return;
    // The fade lands, without what was to follow it (a vanish that is this very dispose).
    afterFade_ = nullptr;
    displayTween_.finish();
    loopTween_.stop();
    // Ends the cursor's token: the sparks' tweens stop with it.
    platform::Sprite::dispose();
}

}  // namespace rabbit
