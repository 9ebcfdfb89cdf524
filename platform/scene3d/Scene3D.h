// Scene3D: the 3D scene drawn between the two 2D trees on the shared GPU context.
//
// It neither updates nor renders by itself: update() advances every animation by exactly one
// frame when the screen's own step asks, and render() draws when the render step asks. render()
// leaves culling, depth and blending as the caller set them (setRenderStates() sets what the
// game's render step wants: back faces culled, depth test less-or-equal with writes, no
// blending), and draws into the whole back buffer.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/scene3d/Camera3D.h"
#include "platform/scene3d/Object3D.h"

namespace platform {

class GpuContext;
class Program;

class Scene3D {
public:
    // The nominal frame rate until a model that states one is added.
    static constexpr double DEFAULT_FRAME_RATE = 45;

    Scene3D();
    ~Scene3D();
    Scene3D(const Scene3D&) = delete;
    Scene3D& operator=(const Scene3D&) = delete;

    Object3D& root() { return *root_; }
    // Adds a node at the top of the scene; the first model added that states a frame rate sets
    // the scene's nominal rate.
    void addChild(std::shared_ptr<Object3D> child);
    std::shared_ptr<Object3D> removeChild(Object3D* child) { return root_->removeChild(child); }
    bool contains(const Object3D* node) const;

    // One frame of every animation in the scene.
    void update();

    double frameRate() const { return frameRate_; }
    void setFrameRate(double fps);

    // Draws every visible mesh through the camera (needs a current, available context).
    void render(GpuContext& context, const Camera3D& camera);
    static void setRenderStates(GpuContext& context);

    // Draw calls of the last render (one per mesh part).
    std::size_t drawCalls() const { return drawCalls_; }

private:
    void drawTree(GpuContext& context, Object3D& node);

    std::shared_ptr<Object3D> root_;
    double frameRate_ = DEFAULT_FRAME_RATE;
    bool frameRateSet_ = false;
    std::unique_ptr<Program> program_;
    std::size_t drawCalls_ = 0;
};

}  // namespace platform
