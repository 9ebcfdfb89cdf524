// GraphicsProvider: how the entry object gets the one shared GPU context, the 3D scene and the
// two 2D display trees, and the little it asks of them. The executable provides the real ones (a
// window or the headless context); tests provide a recording one.
#pragma once

#include <cstdint>
#include <memory>

#include "core/GameCamera.h"
#include "core/Terminal.h"
#include "platform/runtime/Promise.h"

namespace platform {
class DisplayObject;
class GpuContext;
class Scene3D;
class Sprite;
}

namespace rabbit {

class GraphicsProvider {
public:
    // A rectangle in screen pixels.
    struct Viewport {
        int x = 0, y = 0, width = 0, height = 0;
    };

    virtual ~GraphicsProvider() = default;

    // The runtime's stage: the full-screen size.
    virtual Terminal::Stage stage() = 0;

    // Creates the one 3D scene (viewport following the window, no logo, stepped and drawn only
    // when asked, leaving culling, depth and blending as the render step set them); resolves once
    // its GPU context exists.
    virtual platform::Promise<void> createScene3D() = 0;
    // Sets the scene's camera up as the orthographic game camera.
    virtual void setUpCamera(const GameCamera& camera) = 0;
    // Creates a 2D tree with a plain sprite as root on the 3D scene's context, sharing it (the
    // tree neither clears nor presents), drawing into `viewport`; resolves once its root exists.
    // The tree is then started.
    virtual platform::Promise<void> createBackgroundTree(const Viewport& viewport) = 0;
    virtual platform::Promise<void> createForegroundTree(const Viewport& viewport) = 0;
    // Stop: no time, input or drawing for both trees; start: everything again. Trees that do not
    // exist yet are skipped.
    virtual void stopTrees() = 0;
    virtual void startTrees() = 0;
    // The screen changed its size: both trees draw into `viewport` from now on (their stages take
    // its size). Trees that do not exist yet are skipped.
    virtual void resizeTrees(const Viewport& viewport) = 0;

    // The GPU context of the 3D scene's surface; null when there is none (not yet made, or lost).
    virtual platform::GpuContext* context() = 0;
    // Advance and draw one tree (its time step and its drawing).
    virtual void drawBackgroundTree() = 0;
    // Set the scene up for the game camera, render it and end its frame.
    virtual void drawScene3D() = 0;
    virtual void drawForegroundTree() = 0;
    // While a marker is given, what is drawn before it (the background tree, the 3D scene and the
    // foreground tree up to the marker) does not change; it may be drawn once and shown again as
    // a picture under the marker and what follows it. Null: everything is drawn every frame.
    virtual void setStillUnder(const std::shared_ptr<platform::DisplayObject>& marker) { (void)marker; }
    // Asked at the start of each render step, after setStillUnder: whether this frame would show
    // exactly what the screen shows already (the same drawing a few frames running). The step
    // then gives the trees their time but neither clears, nor draws, nor presents.
    virtual bool frameUnchanged() { return false; }
    // The marker under which a still picture is held for the present screen size and context
    // (null: none): what it covers is not on the screen, and need not be drawn again.
    virtual const platform::DisplayObject* stillPictureMarker() const { return nullptr; }

    // What the layer tree is built on, once the start-up steps above have run.
    virtual platform::Scene3D* scene3d() = 0;
    virtual std::shared_ptr<platform::Sprite> backgroundRoot() = 0;
    virtual std::shared_ptr<platform::Sprite> foregroundRoot() = 0;
};

}  // namespace rabbit
