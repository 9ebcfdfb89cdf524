// IStageSelectBackground: the scenery behind an area's map as the map scene drives it: built
// once after the area's assets are loaded, then given the map's scroll rate (0 at the map's left
// end, 1 at its right end) and updated every frame.
#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/Promise.h"

namespace platform {
class DisplayObject;
}

namespace rabbit {

class IStageSelectBackground {
public:
    virtual ~IStageSelectBackground() = default;

    virtual void scrollByRate(double rate) = 0;
    virtual void init() = 0;
    virtual void update() = 0;
    // The display object the scene adds to its background layer.
    virtual std::shared_ptr<platform::DisplayObject> view() = 0;
    // Further assets the background needs beyond the area's group (none for every area).
    virtual std::vector<platform::Promise<void>> getRequieredAssetPromises() = 0;
};

}  // namespace rabbit
