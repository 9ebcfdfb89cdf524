/*
 * Draws a star picture and, to its right, a number built from one picture per decimal digit. The
 * constructor places the star once and leaves the digits to refresh, which has to be called again
 * when the total changes.
 */
#include "scene/stagemap/StarGauge.h"

#include <string>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "data/UserData.h"
#include "platform/display/Image.h"
#include "platform/runtime/Error.h"

namespace rabbit {

StarGauge::StarGauge(UserData& userdata) : userdata_(userdata), starCountContainer_(std::make_shared<platform::Sprite>()) {
    if (!SystemAssets::assets) throw platform::Error("[StarGauge] the system group is not loaded");
    auto star = SystemAssets::assets->getImage(STAR_ICON);
    star->setPivot(0, 0);
    star->setPosition(0, 0);
    addChild(star);
    starCountContainer_->setPosition(star->width() + COUNT_GAP_X, COUNT_Y);
    addChild(starCountContainer_);
    refresh();
}

void StarGauge::refresh() {
    // The old digits go first, so a total that falls from 100 to 99 leaves no third picture.
    starCountContainer_->removeChildren(0, -1, true);
    double x = 0;
    for (char digit : std::to_string(userdata_.numStars())) {
        auto image = SystemAssets::assets->getImage(NUM_IMAGE_PREFIX + std::string(1, digit));
        image->setPivot(0, 0);
        image->setScale(NUM_SCALE);
        image->setX(x);
        x += image->width() + NUM_MARGIN;
        starCountContainer_->addChild(image);
    }
}

}  // namespace rabbit
