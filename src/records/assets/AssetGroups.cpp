/*
 * Disposes groups in index order, releasing each before the next is touched.
 */
#include "assets/AssetGroups.h"

#include "assets/AssetProvider.h"

namespace rabbit {

AssetGroups::~AssetGroups() {
    for (auto& group : groups_) {
        if (group) group->dispose();
        group.reset();
    }
}

}  // namespace rabbit
