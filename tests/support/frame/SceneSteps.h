// SceneSteps: what a test of screens does with a program on the manual clock (FrameFixture): the
// live scene of a type, the loop run until a condition holds (bounded by a number of frames, never
// by time), and a tap on an object through a display tree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/display/DisplayTree.h"
#include "scene/AbstractScene.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/kit/Snapshot.h"

namespace testsupport {

class SceneSteps {
public:
    explicit SceneSteps(FrameFixture& frame) : frame_(frame) {}

    // The live scene when it is an S, else null.
    template <class S> static S* scene() { return dynamic_cast<S*>(rabbit::AbstractScene::current()); }
    // The live scene once it is an S and unlocked, or null when that did not come in time.
    template <class S> S* reach(int frameLimit = 3000) {
        until([&] { return scene<S>() != nullptr && !scene<S>()->isLocked(); }, frameLimit);
        return scene<S>();
    }
    // Runs the loop (waiting for its sources when idle) until `pred` holds or `frameLimit` frames
    // have passed; whether it holds.
    bool until(const std::function<bool()>& pred, int frameLimit = 3000);
    // The program's two trees in one picture, a second after now (tweens settled).
    platform::BitmapData picture(Snapshot& snapshot, const std::string& name);
    // A touch that begins and ends on the object's centre.
    static void tapIn(platform::DisplayTree& root, const platform::DisplayObject& object);

private:
    FrameFixture& frame_;
};

}  // namespace testsupport
