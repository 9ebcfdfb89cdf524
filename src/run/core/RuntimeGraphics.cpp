/*
 * Draws a frame as three layers on one back buffer: the background tree, the 3D scene, then the
 * foreground tree. Two shortcuts save work: a copy of the back buffer can stand in for everything
 * under a marker, and a frame whose drawing has repeated often enough is not drawn at all.
 * frameUnchanged() or, without it, the first tree drawn settles this in member flags that the draw
 * calls read. drawForegroundTree() has to come last, since it clears the flags that hold the
 * decision.
 */
#include "core/RuntimeGraphics.h"

#include <epoxy/gl.h>
#include <glm/vec3.hpp>

#include "platform/display/BlendMode.h"
#include "platform/display/Image.h"
#include "platform/display/Painter.h"
#include "platform/gpu/RenderTarget.h"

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

// Fills the caller's members before the promise resolves, so the tree can already be resized while
// its root is pending. The handler starts it once the root is there.
platform::Promise<void> RuntimeGraphics::createTree(const Viewport& v, std::unique_ptr<platform::DisplayTree>& tree,
                                                    std::shared_ptr<platform::Sprite>& root) {
    root = std::make_shared<platform::Sprite>();
    tree = std::make_unique<platform::DisplayTree>(gpu_, root, platform::Rectangle(v.x, v.y, v.width, v.height), true);
    platform::Deferred<void> created;
    platform::DisplayTree* t = tree.get();
    // The id is known only after addEventListener returns, yet the handler needs it to remove
    // itself, so both share it on the heap.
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

// The marker is held weakly: once gone it locks to null, which differs from a new marker even at
// the same address, where comparing with the bare pictureMarker_ would see no change.
void RuntimeGraphics::setStillUnder(const std::shared_ptr<platform::DisplayObject>& marker) {
    // Another marker (even a new one where a gone one lived) needs a picture of its own.
    if (marker.get() != stillMarker_.lock().get()) pictureMarker_ = nullptr;
    stillMarker_ = marker;
}

void RuntimeGraphics::countTree(platform::DisplayTree& tree, int& calls) {
    calls += tree.frameStats().drawCalls;
    counts_.quads += tree.frameStats().quads;
}

void RuntimeGraphics::decideFrame() {
    // A marker counts only while it is in the foreground tree, and its picture only while it is
    // of this marker, size and context.
    counts_ = {};
    auto marker = stillMarker_.lock();
    frameMarker_ = marker && foreground_ && foreground_->stage()->contains(marker.get()) ? marker.get() : nullptr;
    // With a marker but no fitting picture this stays false, so the frame is drawn in full and a
    // new picture is taken on the way.
    frameUsesPicture_ = frameMarker_ && pictureMarker_ == frameMarker_ && pictureFitsScreen();
    frameDecided_ = true;
    frameSkipped_ = false;
}

// Counts equal drawings in a row. With DRAWN_ALIKE at 3, the first three equal frames give 1, 2
// and 3 and are drawn; the fourth gives 4 and is skipped. Window damage or a changed drawing sets
// the count back to 1. A drawing that cannot be summed up sets it to 0, which also keeps a stale
// lastDrawing_ from being compared.
bool RuntimeGraphics::frameUnchanged() {
    decideFrame();
    const auto drawing = frameDrawing();
    if (!drawing)
        alikeFrames_ = 0;
    else if (alikeFrames_ > 0 && *drawing == lastDrawing_ && gpu_->exposures() == lastExposures_)
        ++alikeFrames_;
    else
        alikeFrames_ = 1;
    if (drawing) lastDrawing_ = *drawing;
    lastExposures_ = gpu_->exposures();
    frameSkipped_ = alikeFrames_ > DRAWN_ALIKE;
    return frameSkipped_;
}

// Returning early can leave trees without their time step; the advanced flags tell the draw calls
// which ones still need it, so no tree steps twice in a frame.
std::optional<RuntimeGraphics::Drawing> RuntimeGraphics::frameDrawing() {
    // A picture still to be taken is drawn; the 3D scene is not signed, so a frame that shows
    // anything of it is drawn.
    if (frameMarker_ && !frameUsesPicture_) return std::nullopt;
    if (!frameUsesPicture_ && scene_ && !scene_->root().children().empty()) return std::nullopt;
    Drawing drawing{gpu_->generation(), gpu_->backBufferWidth(), gpu_->backBufferHeight(), std::nullopt, std::nullopt};
    // Each tree as this frame's time leaves it, from where it will be drawn; a tree that is not
    // drawn stays without a signature.
    const auto sign = [&](platform::DisplayTree* tree, bool& advanced, const platform::DisplayObject* from,
                          std::optional<std::uint64_t>& into) {
        // A missing or stopped tree is no obstacle: its empty signature takes part in the
        // comparison, so starting the tree makes the drawing differ.
        if (!tree || !tree->isStarted()) return true;
        advanceTree(*tree);
        advanced = true;
        into = tree->signature(from, nullptr);
        return into.has_value();
    };
    if (!frameUsesPicture_ && !sign(background_.get(), backgroundAdvanced_, nullptr, drawing.background)) return std::nullopt;
    if (!sign(foreground_.get(), foregroundAdvanced_, frameUsesPicture_ ? frameMarker_ : nullptr, drawing.foreground))
        return std::nullopt;
    return drawing;
}

bool RuntimeGraphics::pictureFitsScreen() const {
    return picture_ && pictureGeneration_ == gpu_->generation() && pictureWidth_ == gpu_->backBufferWidth() &&
           pictureHeight_ == gpu_->backBufferHeight();
}

const platform::DisplayObject* RuntimeGraphics::stillPictureMarker() const {
    const bool current = pictureMarker_ && stillMarker_.lock().get() == pictureMarker_ && pictureFitsScreen();
    return current ? pictureMarker_ : nullptr;
}

void RuntimeGraphics::drawBackgroundTree() {
    if (!frameDecided_) decideFrame();
    if (!background_ || !background_->isStarted()) return;
    // Time comes before the early return, so enter-frame work goes on in frames that draw nothing.
    if (!backgroundAdvanced_) advanceTree(*background_);
    if (frameSkipped_ || frameUsesPicture_) return;
    background_->render();
    countTree(*background_, counts_.background);
}

// Reads the frame's decision without making it, so it has to run after frameUnchanged() or
// drawBackgroundTree().
void RuntimeGraphics::drawScene3D() {
    if (!scene_ || frameUsesPicture_ || frameSkipped_) return;
    scene_->render(*gpu_, camera_);
    counts_.scene3d = static_cast<int>(scene_->drawCalls());
}

void RuntimeGraphics::drawForegroundTree() {
    if (!frameDecided_) decideFrame();
    if (foreground_ && foreground_->isStarted()) {
        if (!foregroundAdvanced_) advanceTree(*foreground_);
        if (frameSkipped_) {
            // The screen shows this frame already.
        } else if (!frameMarker_) {
            foreground_->render();
            countTree(*foreground_, counts_.foreground);
        } else {
            if (frameUsesPicture_) {
                drawStillPicture();
            } else {
                // The copy must fall between the two halves: at this moment the back buffer holds
                // the layers below the marker and nothing above it.
                foreground_->render(nullptr, frameMarker_);
                countTree(*foreground_, counts_.foreground);
                takeStillPicture(frameMarker_);
            }
            foreground_->render(frameMarker_, nullptr);
            countTree(*foreground_, counts_.foreground);
        }
    }
    // Reset even without a foreground tree, or the next frame would reuse this decision.
    // frameUsesPicture_ and frameSkipped_ stay, because showedStillPicture() and skippedFrame()
    // report them afterwards.
    frameDecided_ = false;
    backgroundAdvanced_ = false;
    foregroundAdvanced_ = false;
    if (beforePresent) beforePresent();
}

void RuntimeGraphics::takeStillPicture(const platform::DisplayObject* marker) {
    const int w = gpu_->backBufferWidth(), h = gpu_->backBufferHeight();
    if (w <= 0 || h <= 0 || !gpu_->available()) return;
    // Another marker on the same screen size and context reuses the texture and its tree; only a
    // new size or context needs new ones.
    if (!pictureFitsScreen()) {
        picture_ = std::make_shared<platform::RenderTexture>(w, h, true, 1.0);
        pictureRoot_ = std::make_shared<platform::Sprite>();
        auto image = std::make_shared<platform::Image>(picture_);
        // A copy of the back buffer as it was: nothing blends, and the rows of a render texture
        // run from the top where the back buffer's run from the bottom.
        image->setBlendMode(platform::BlendMode::NONE);
        // The image is mirrored about its top edge and moved down by its height: with h = 720, row
        // 0 lands at 720 and row 720 at 0.
        image->setScaleY(-1);
        image->setY(h);
        pictureRoot_->addChild(image);
        pictureTree_ = std::make_unique<platform::DisplayTree>(gpu_, pictureRoot_, platform::Rectangle(0, 0, w, h), true);
        pictureTree_->start();
    }
    // Meshes still waiting in the batch would be missing from the copy.
    platform::Painter::forContext(*gpu_).finishMeshBatch();
    picture_->target()->bind();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The scissor test also clips blits and would cut the copy to the last clip rectangle.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    platform::RenderTarget::bindBackBuffer();
    // The GL calls above changed bindings and the scissor state behind the painter's back, so what
    // it remembers no longer holds.
    platform::Painter::forContext(*gpu_).invalidateCaches();
    pictureMarker_ = marker;
    pictureGeneration_ = gpu_->generation();
    pictureWidth_ = w;
    pictureHeight_ = h;
}

void RuntimeGraphics::drawStillPicture() {
    if (!pictureTree_) return;
    pictureTree_->render();
    countTree(*pictureTree_, counts_.foreground);
}

}  // namespace rabbit
