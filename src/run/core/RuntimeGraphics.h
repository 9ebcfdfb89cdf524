// RuntimeGraphics: the real graphics of a run: the one GPU context (a window or the headless
// one), the 3D scene with the game camera, and the background and foreground 2D trees sharing
// the context.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/GraphicsProvider.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/RenderTexture.h"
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
    // Below the marker the picture is taken from the back buffer once (when the marker, the
    // screen's size or the GPU context changed) and shown again: the trees still get their time,
    // but neither the background tree, nor the 3D scene, nor the foreground tree up to the marker
    // is drawn again.
    void setStillUnder(const std::shared_ptr<platform::DisplayObject>& marker) override;
    // Before drawing, what the frame would draw is walked without drawing (the trees'
    // signatures): with the still picture shown, the foreground tree over the marker; without a
    // marker and with nothing in the 3D scene, both trees. Once the same drawing came DRAWN_ALIKE
    // frames in a row, the frames that follow draw nothing until it changes, the window is
    // damaged, or the size or context changes. By then every buffer of the window shows that
    // frame, so a picture read from the back buffer is still the frame on the screen. A frame
    // that shows anything of the 3D scene, or that a walk cannot sum up, is always drawn.
    bool frameUnchanged() override;
    const platform::DisplayObject* stillPictureMarker() const override;
    static constexpr int DRAWN_ALIKE = 3;

    // What the last frame drew, by layer (a still picture counts with the foreground).
    struct DrawCounts {
        int background = 0, scene3d = 0, foreground = 0, quads = 0;
        int total() const { return background + scene3d + foreground; }
    };
    const DrawCounts& drawCounts() const { return counts_; }
    // Whether the last frame showed the still picture instead of drawing what it holds.
    bool showedStillPicture() const { return frameUsesPicture_; }
    // Whether the last frame drew and presented nothing (the screen already showed it).
    bool skippedFrame() const { return frameSkipped_; }
    platform::Scene3D* scene3d() override { return scene_.get(); }
    std::shared_ptr<platform::Sprite> backgroundRoot() override { return backgroundRoot_; }
    std::shared_ptr<platform::Sprite> foregroundRoot() override { return foregroundRoot_; }

    // Called after the foreground tree has been drawn, before the frame is presented (the
    // executable takes its screenshot here).
    std::function<void()> beforePresent;

    platform::DisplayTree* backgroundTree() { return background_.get(); }
    platform::DisplayTree* foregroundTree() { return foreground_.get(); }
    const platform::Camera3D& camera() const { return camera_; }

protected:
    // A tree's time step (its enter-frame notices); a benchmark times it apart from the drawing.
    virtual void advanceTree(platform::DisplayTree& tree) { tree.advanceFrameTime(); }

private:
    // The frame's decision on the still picture, kept for its three layers.
    void decideFrame();
    // What a frame draws, as far as its walk sums it up: the context's life, the back buffer's
    // size and the signature of each tree it draws (none for a tree it does not draw).
    struct Drawing {
        std::uint64_t generation;
        int width, height;
        std::optional<std::uint64_t> background, foreground;
        bool operator==(const Drawing&) const = default;
    };
    // What this frame would draw (advancing the trees it walks), or none when it cannot be
    // summed up.
    std::optional<Drawing> frameDrawing();
    // Whether the still picture exists and was taken on this context at this back buffer's size.
    bool pictureFitsScreen() const;
    void countTree(platform::DisplayTree& tree, int& calls);
    void takeStillPicture(const platform::DisplayObject* marker);
    void drawStillPicture();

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
    DrawCounts counts_;
    // The still picture: the marker it was taken under, the back buffer it was taken of and the
    // context it lives on; shown by a tree of its own.
    std::weak_ptr<platform::DisplayObject> stillMarker_;
    const platform::DisplayObject* frameMarker_ = nullptr;
    bool frameUsesPicture_ = false;
    bool frameDecided_ = false;
    bool backgroundAdvanced_ = false;
    bool foregroundAdvanced_ = false;
    bool frameSkipped_ = false;
    // The last frame's drawing, how many frames in a row had it, and the window's damage count
    // then.
    Drawing lastDrawing_{};
    int alikeFrames_ = 0;
    std::uint64_t lastExposures_ = 0;
    const platform::DisplayObject* pictureMarker_ = nullptr;
    std::uint64_t pictureGeneration_ = 0;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    std::shared_ptr<platform::RenderTexture> picture_;
    std::shared_ptr<platform::Sprite> pictureRoot_;
    std::unique_ptr<platform::DisplayTree> pictureTree_;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
