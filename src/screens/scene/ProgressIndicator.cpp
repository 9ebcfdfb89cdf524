/*
 * Shows a picture that turns by a fixed angle on every frame, from construction until
 * stopRotation.
 */
#include "scene/ProgressIndicator.h"

#include <numbers>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "utils/MathEx.h"

namespace rabbit {

ProgressIndicator::ProgressIndicator() {
    setPosition(357, 640);
    setRotation(MathEx::rand(0, 2 * std::numbers::pi));
    if (SystemAssets::assets) addChild(SystemAssets::assets->getImage(IMAGE));
    startRotation();
}

void ProgressIndicator::startRotation() {
    // A listener id of 0 means the spinner stands still; without this test a second start would
    // add a second listener and double the speed.
    if (frameListener_) return;
    frameListener_ = addEventListener(platform::DisplayEvents::ENTER_FRAME, [this](platform::Event&) { setRotation(rotation() + STEP); });
}

void ProgressIndicator::stopRotation() {
    if (!frameListener_) return;
    removeEventListener(frameListener_);
    frameListener_ = 0;
}

}  // namespace rabbit
