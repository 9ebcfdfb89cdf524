// MemoryRevisionStore: an in-memory asset revision store that counts the writes of its record.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "assets/AssetRevisionStore.h"

namespace testsupport {

class MemoryRevisionStore : public rabbit::AssetRevisionStore {
public:
    std::int32_t getRevision(const std::string& id) const override {
        auto it = revisions.find(id);
        return it == revisions.end() ? 0 : it->second;
    }
    void setRevision(const std::string& id, std::int32_t revision) override { revisions[id] = revision; }
    void writeDeviceStorage() override {
        if (failWrites) throw std::runtime_error("the device record cannot be written");
        ++writes;
    }

    std::map<std::string, std::int32_t> revisions;
    int writes = 0;
    // Every write of the record fails (a full disk).
    bool failWrites = false;
};

}  // namespace testsupport
