#include "core/RuntimeGraphics.h"

#include <glm/vec3.hpp>

namespace rabbit {

RuntimeGraphics::RuntimeGraphics(platform::GpuContext& gpu) : gpu_(&gpu) {}

RuntimeGraphics::~RuntimeGraphics() = default;

Terminal::Stage RuntimeGraphics::stage() {
    platform::GpuContext* gpu = gpu_;
    return {[gpu] { return static_cast<std::uint32_t>(gpu->backBufferWidth()); },
            [gpu] { return static_cast<std::uint32_t>(gpu->backBufferHeight()); }};
}

platform::Promise<void> RuntimeGraphics::createScene3D() {
    scene_ = std::make_unique<platform::Scene3D>();
    if (gpu_->available()) return platform::Promise<void>::resolved();
    // Wait for the first notice that the context exists; the handler then removes itself.
    platform::Deferred<void> ready;
    contextListener_ = gpu_->addEventListener(platform::GpuContext::CONTEXT_CREATED, lifetime_.token(), [this, ready](platform::Event&) {
        gpu_->removeEventListener(contextListener_);
        contextListener_ = 0;
        ready.resolve();
    });
    return ready.promise();
}

void RuntimeGraphics::setUpCamera(const GameCamera& c) {
    camera_.setOrthographic(static_cast<float>(-c.halfWidth), static_cast<float>(c.halfWidth),
                            static_cast<float>(-c.halfHeight), static_cast<float>(c.halfHeight),
                            static_cast<float>(c.nearPlane), static_cast<float>(c.farPlane));
    camera_.setPosition(glm::vec3(c.eyeX, c.eyeY, c.eyeZ));
    camera_.lookAt(glm::vec3(0, 0, 0));
}

platform::Promise<void> RuntimeGraphics::createTree(const Viewport& v, std::unique_ptr<platform::DisplayTree>& tree,
                                                    std::shared_ptr<platform::Sprite>& root) {
    root = std::make_shared<platform::Sprite>();
    tree = std::make_unique<platform::DisplayTree>(gpu_, root, platform::Rectangle(v.x, v.y, v.width, v.height), true);
    platform::Deferred<void> created;
    platform::DisplayTree* t = tree.get();
    auto id = std::make_shared<platform::EventDispatcher::ListenerId>(0);
    *id = t->addEventListener(platform::DisplayEvents::ROOT_CREATED, lifetime_.guard([t, id, created](platform::Event&) {
        t->removeEventListener(*id);
        t->start();
        created.resolve();
    }));
    return created.promise();
}

platform::Promise<void> RuntimeGraphics::createBackgroundTree(const Viewport& viewport) {
    return createTree(viewport, background_, backgroundRoot_);
}

platform::Promise<void> RuntimeGraphics::createForegroundTree(const Viewport& viewport) {
    return createTree(viewport, foreground_, foregroundRoot_);
}

void RuntimeGraphics::stopTrees() {
    if (background_) background_->stop();
    if (foreground_) foreground_->stop();
}

void RuntimeGraphics::startTrees() {
    if (background_) background_->start();
    if (foreground_) foreground_->start();
}

void RuntimeGraphics::resizeTrees(const Viewport& v) {
    for (auto* tree : {background_.get(), foreground_.get()})
        if (tree) tree->setViewport(platform::Rectangle(v.x, v.y, v.width, v.height));
}

platform::GpuContext* RuntimeGraphics::context() { return gpu_->available() ? gpu_ : nullptr; }

void RuntimeGraphics::drawBackgroundTree() {
    if (background_) background_->nextFrame();
}

void RuntimeGraphics::drawScene3D() {
    if (scene_) scene_->render(*gpu_, camera_);
}

void RuntimeGraphics::drawForegroundTree() {
    if (foreground_) foreground_->nextFrame();
    if (beforePresent) beforePresent();
}

}  // namespace rabbit
