/*
 * Builds a fixed row of clips once; a later value only switches their frames and leaves the number
 * of icons alone.
 */
#include "game/ui/Lives.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/MovieClip.h"

namespace rabbit {

Lives::Lives(int max) : _value(max) {
    for (int i = 0; i < max; ++i) {
        auto icon = SystemAssets::assets->getClip(ICON_LIFE);
        icon->setPosition(ICON_INTERVAL * i, 0);
        addChild(icon);
        lives.push_back(icon);
    }
    setValue(max);
}

void Lives::setValue(int n) {
    _value = n;
    for (std::size_t i = 0; i < lives.size(); ++i) {
        const int frame = static_cast<int>(i) < n ? FRAME_LEFT : FRAME_LOST;
        // Capped at the clip's last frame, so a one-frame icon stays on frame 0.
        lives[i]->setCurrentFrame(std::min(frame, lives[i]->numFrames() - 1));
    }
}

}  // namespace rabbit
