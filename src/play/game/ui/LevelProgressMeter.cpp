/*
 * Stacks the track's pictures from the goal down to the start, then moves a single marker along
 * them.
 */
#include "game/ui/LevelProgressMeter.h"

#include <algorithm>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/Image.h"

namespace rabbit {

LevelProgressMeter::LevelProgressMeter() {
    for (int i = 0; i <= PATH_LINE_LENGTH; ++i) {
        const char* name = i == 0 ? GOAL : i == PATH_LINE_LENGTH ? START : LINE;
        auto picture = SystemAssets::assets->getImage(name);
        picture->setY(PATH_INTERVAL * i + (i == PATH_LINE_LENGTH ? PATH_START_OFFSET : 0));
        addChild(picture);
    }
    marker_ = SystemAssets::assets->getImage(RABBIT);
    addChild(marker_);
    progress(0);
}

void LevelProgressMeter::progress(double value) {
    // The value is inverted because y grows downward: 0 gives 377 (start), 0.25 gives 282.75, 1
    // gives 0 (goal).
    marker_->setY(TRACK_LENGTH * std::clamp(1 - value, 0.0, 1.0));
}

}  // namespace rabbit
