/*
 * Drives a frame fixture for scene tests: runs its loop up to a frame bound, takes pictures and
 * sends taps.
 */
#include "support/frame/SceneSteps.h"

#include "support/kit/TouchStage.h"

namespace testsupport {

// The limit counts from the current frame: at frame 100 with a limit of 120, the wait ends by
// frame 220. The predicate is asked again at the end because the bound alone may have stopped the
// loop.
bool SceneSteps::until(const std::function<bool()>& pred, int frameLimit) {
    const std::uint64_t last = frame_.loop.frameCount() + static_cast<std::uint64_t>(frameLimit);
    frame_.loop.advanceWhenIdleUntil([&] { return pred() || frame_.loop.frameCount() >= last; });
    return pred();
}

platform::BitmapData SceneSteps::picture(Snapshot& snapshot, const std::string& name) {
    frame_.loop.advance(1000);
    return snapshot.take({frame_.graphics.bgRoot.get(), frame_.graphics.fgRoot.get()}, name);
}

void SceneSteps::tapIn(platform::DisplayTree& root, const platform::DisplayObject& object) {
    auto p = TouchStage::centreOf(object);
    root.handleTouch({0, platform::RuntimeEvents::TouchPhase::Began, p.x, p.y});
    root.handleTouch({0, platform::RuntimeEvents::TouchPhase::Ended, p.x, p.y});
}

}  // namespace testsupport
