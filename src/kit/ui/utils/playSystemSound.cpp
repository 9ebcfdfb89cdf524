/*
 * Plays a sound from the shared system group, checking first that the group exists and is not
 * disposed; otherwise it logs a warning and returns.
 */
#include "ui/utils/playSystemSound.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "media/SoundPlayer.h"
#include "platform/runtime/Log.h"

namespace rabbit {

void playSystemSound(const std::string& id) {
    if (!SystemAssets::assets || SystemAssets::assets->isDisposed()) {
        platform::Log::warning("[playSystemSound] no system group for " + id);
        return;
    }
    SoundPlayer::play(*SystemAssets::assets, id);
}

}  // namespace rabbit
