/*
 * Looks the group up in the current context on each use, caching nothing.
 */
#include "assets/AssetGroupSlot.h"

#include "assets/AssetGroups.h"
#include "core/ApplicationContext.h"

namespace rabbit {

std::shared_ptr<AssetProvider>& AssetGroupSlot::holder() const {
    return ApplicationContext::current().state<AssetGroups>()[group_];
}

}  // namespace rabbit
