// UserDataRevisions: the player state seen as an asset revision store (the device record keeps
// the revisions; writing it is the player state's writeDeviceStorage).
#pragma once

#include "assets/AssetRevisionStore.h"

namespace rabbit {

class UserData;

class UserDataRevisions : public AssetRevisionStore {
public:
    explicit UserDataRevisions(UserData& userData) : userData_(userData) {}
    std::int32_t getRevision(const std::string& assetId) const override;
    void setRevision(const std::string& assetId, std::int32_t revision) override;
    void writeDeviceStorage() override;

private:
    UserData& userData_;
};

}  // namespace rabbit
