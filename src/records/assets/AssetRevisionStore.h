// AssetRevisionStore: what the asset provider needs of the player state: the revision of every
// asset downloaded so far, kept in the device settings record, and writing that record.
// UserData is the store of the game; tests use a small in-memory one.
#pragma once

#include <cstdint>
#include <string>

namespace rabbit {

class AssetRevisionStore {
public:
    virtual ~AssetRevisionStore() = default;
    // The stored revision of the asset, 0 when none is stored.
    virtual std::int32_t getRevision(const std::string& assetId) const = 0;
    virtual void setRevision(const std::string& assetId, std::int32_t revision) = 0;
    // Writes the device settings record (after each download).
    virtual void writeDeviceStorage() = 0;
};

}  // namespace rabbit
