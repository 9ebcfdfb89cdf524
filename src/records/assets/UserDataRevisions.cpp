/*
 * Passes asset revision calls on to the player state; setRevision here does not ask for a device
 * write, which is writeDeviceStorage's job.
 */
#include "assets/UserDataRevisions.h"

#include "data/UserData.h"

namespace rabbit {

std::int32_t UserDataRevisions::getRevision(const std::string& assetId) const { return userData_.getRevision(assetId); }

void UserDataRevisions::setRevision(const std::string& assetId, std::int32_t revision) {
    userData_.setRevision(assetId, revision);
}

void UserDataRevisions::writeDeviceStorage() { userData_.writeDeviceStorage(); }

}  // namespace rabbit
