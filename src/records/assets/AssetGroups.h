// AssetGroups: the run's seven asset groups (a run state of the application context, reached
// through the groups' slots, AssetGroupSlot). When the run ends they are disposed, the most
// transient first and the system group last.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "assets/AssetGroupSlot.h"

namespace rabbit {

class AssetGroups {
public:
    AssetGroups() = default;
    ~AssetGroups();
    AssetGroups(const AssetGroups&) = delete;
    AssetGroups& operator=(const AssetGroups&) = delete;

    std::shared_ptr<AssetProvider>& operator[](AssetGroup group) { return groups_[static_cast<std::size_t>(group)]; }

private:
    std::array<std::shared_ptr<AssetProvider>, static_cast<std::size_t>(AssetGroup::Count)> groups_;
};

}  // namespace rabbit
