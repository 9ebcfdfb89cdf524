// TreeOnlyGraphics: graphics for tests of the layer tree and the scenes: real 2D display trees
// without a GPU (touches, frames and hit tests work, nothing is drawn), no 3D scene, and no
// context, so the render step draws nothing. FrameFixture brings a whole program up on it.
#pragma once

#include <functional>

#include <memory>
#include <vector>

#include "Rabbit.h"
#include "core/GraphicsProvider.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "support/TestSupport.h"

namespace testsupport {

class TreeOnlyGraphics : public rabbit::GraphicsProvider {
public:
    TreeOnlyGraphics(std::uint32_t width, std::uint32_t height) : W(width), H(height) {}

    std::uint32_t W, H;
    std::unique_ptr<platform::DisplayTree> background, foreground;
    std::shared_ptr<platform::Sprite> bgRoot, fgRoot;
    std::vector<std::string> calls;
    // With a GPU context the render step runs and its passes are logged in `calls`.
    std::unique_ptr<platform::GpuContext> gpu;

    rabbit::Terminal::Stage stage() override;
    platform::Promise<void> createScene3D() override { return platform::Promise<void>::resolved(); }
    void setUpCamera(const rabbit::GameCamera&) override {}
    platform::Promise<void> createBackgroundTree(const Viewport& v) override;
    platform::Promise<void> createForegroundTree(const Viewport& v) override;
    void stopTrees() override;
    void startTrees() override;
    void resizeTrees(const Viewport& v) override;
    platform::GpuContext* context() override { return gpu.get(); }
    void drawBackgroundTree() override { calls.push_back("render:background"); }
    void drawScene3D() override { calls.push_back("render:scene3d"); }
    void drawForegroundTree() override { calls.push_back("render:foreground"); }
    platform::Scene3D* scene3d() override { return nullptr; }
    std::shared_ptr<platform::Sprite> backgroundRoot() override { return bgRoot; }
    std::shared_ptr<platform::Sprite> foregroundRoot() override { return fgRoot; }
    // The marker the render step was told stands still; while holdsStillPicture, the step
    // answers that it holds a picture of what is under it, as the real one does once taken.
    void setStillUnder(const std::shared_ptr<platform::DisplayObject>& marker) override { stillMarker = marker; }
    const platform::DisplayObject* stillPictureMarker() const override {
        return holdsStillPicture ? stillMarker.lock().get() : nullptr;
    }
    std::weak_ptr<platform::DisplayObject> stillMarker;
    bool holdsStillPicture = false;
};

// A program on the manual clock, started up to its first scene, with its local records in a
// temporary folder. Its end ends the current run while its loop still exists (a test may fill
// the run's asset groups before the program starts); the test goes on in a fresh run.
class FrameFixture {
public:
    // withGpu: a small headless context, so that the render step draws.
    FrameFixture(std::uint32_t width = 360, std::uint32_t height = 640, bool withGpu = false);
    ~FrameFixture();

    // Runs the loop (its clock jumping over idle waits) until `pred` holds or `frameLimit` more
    // frames have run; whether it holds.
    bool until(const std::function<bool()>& pred, int frameLimit = 3000);

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    TempDir storage;
    TreeOnlyGraphics graphics;
    std::unique_ptr<rabbit::Rabbit> rabbit;
};

}  // namespace testsupport
