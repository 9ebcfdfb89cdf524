/*
 * Puts a settings record back to its defaults; the constructor relies on this to fill a new one.
 */
#include "data/DeviceStorage.h"

namespace rabbit {

void DeviceStorage::clear() {
    // emplace() leaves an empty map that is present, which differs from null.
    assetRevisions.emplace();
    tutorialShown.emplace();
    volumeBGM = DEFAULT_VOLUME;
    volumeSE = DEFAULT_VOLUME;
    transaction_name.reset();
    transaction_id.reset();
}

}  // namespace rabbit
