// RuntimeGraphics: the real graphics of a run: the one GPU context (a window or the headless
// one), the 3D scene with the game camera, and the background and foreground 2D trees sharing
// the context.
#pragma once

#include <functional>
#include <memory>

#include "core/GraphicsProvider.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/scene3d/Camera3D.h"
#include "platform/scene3d/Scene3D.h"

namespace rabbit {

class RuntimeGraphics : public GraphicsProvider {
public:
    // `gpu` must outlive this object.
    explicit RuntimeGraphics(platform::GpuContext& gpu);
    ~RuntimeGraphics() override;

    Terminal::Stage stage() override;
    platform::Promise<void> createScene3D() override;
    void setUpCamera(const GameCamera& camera) override;
    platform::Promise<void> createBackgroundTree(const Viewport& viewport) override;
    platform::Promise<void> createForegroundTree(const Viewport& viewport) override;
    void stopTrees() override;
    void startTrees() override;
    void resizeTrees(const Viewport& viewport) override;
    platform::GpuContext* context() override;
    void drawBackgroundTree() override;
    void drawScene3D() override;
    void drawForegroundTree() override;
    platform::Scene3D* scene3d() override { return scene_.get(); }
    std::shared_ptr<platform::Sprite> backgroundRoot() override { return backgroundRoot_; }
    std::shared_ptr<platform::Sprite> foregroundRoot() override { return foregroundRoot_; }

    // Called after the foreground tree has been drawn, before the frame is presented (the
    // executable takes its screenshot here).
    std::function<void()> beforePresent;

    platform::DisplayTree* backgroundTree() { return background_.get(); }
    platform::DisplayTree* foregroundTree() { return foreground_.get(); }
    const platform::Camera3D& camera() const { return camera_; }

private:
    platform::Promise<void> createTree(const Viewport& viewport, std::unique_ptr<platform::DisplayTree>& tree,
                                       std::shared_ptr<platform::Sprite>& root);

    platform::GpuContext* gpu_;
    std::unique_ptr<platform::Scene3D> scene_;
    platform::Camera3D camera_;
    std::unique_ptr<platform::DisplayTree> background_;
    std::unique_ptr<platform::DisplayTree> foreground_;
    std::shared_ptr<platform::Sprite> backgroundRoot_;
    std::shared_ptr<platform::Sprite> foregroundRoot_;
    platform::EventDispatcher::ListenerId contextListener_ = 0;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
