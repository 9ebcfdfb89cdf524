#include "assets/AssetGroupSlot.h"

#include "core/ApplicationContext.h"

namespace rabbit {

std::shared_ptr<AssetProvider>& AssetGroupSlot::holder() const {
    return ApplicationContext::current().assetGroup(group_);
}

}  // namespace rabbit
