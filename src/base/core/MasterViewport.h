// MasterViewport: the layer tree, built once at start-up: the two logical roots of the scenes
// (below and over the 3D scene), the window, tap-effect and advert layers over all scene
// content, the native layer, the letterbox bars and the section monitor. The tree is the run's
// (kept by the application context); the run launches the first scene on it.
//
// Every logical layer maps the same logical coordinates (the views of AppInfo) to the same
// pixels: the used area is centred on the screen, its left edge at logical x = currentView.x.
#pragma once

#include <memory>
#include <vector>

#include "core/Monitor.h"
#include "core/RunValue.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"

namespace platform {
class Scene3D;
}

namespace rabbit {

class MasterViewport {
public:
    static constexpr unsigned BAR_COLOR = 0x000000;

private:
    // The run's layer tree, kept by the application context.
    struct Layers {
        platform::EventDispatcher* uncaughtErrors = nullptr;
        platform::Scene3D* scene3d = nullptr;
        std::shared_ptr<platform::Sprite> backgroundRoot;
        std::shared_ptr<platform::Sprite> foregroundRoot;
        std::shared_ptr<platform::Sprite> windowLayer;
        std::shared_ptr<platform::Sprite> windowEffectLayer;
        std::shared_ptr<platform::Sprite> adLayer;
        std::shared_ptr<Monitor> monitor;
        std::shared_ptr<platform::Sprite> nativeLayer;
        std::shared_ptr<platform::Sprite> nativeOverlay;
        std::vector<std::shared_ptr<platform::Quad>> bars;
        std::weak_ptr<platform::DisplayObject> stillUnder;
        const platform::DisplayObject* stillShown = nullptr;
    };
    template <class T> using Layer = RunValue<Layers, T>;

public:
    // Where the run raises its uncaught errors (the application's event loop); null until the
    // layer tree is built.
    static inline const Layer<platform::EventDispatcher*> uncaughtErrors{&Layers::uncaughtErrors};
    static inline const Layer<platform::Scene3D*> scene3d{&Layers::scene3d};
    static inline const Layer<std::shared_ptr<platform::Sprite>> backgroundRoot{&Layers::backgroundRoot};
    static inline const Layer<std::shared_ptr<platform::Sprite>> foregroundRoot{&Layers::foregroundRoot};
    static inline const Layer<std::shared_ptr<platform::Sprite>> windowLayer{&Layers::windowLayer};
    static inline const Layer<std::shared_ptr<platform::Sprite>> windowEffectLayer{&Layers::windowEffectLayer};
    static inline const Layer<std::shared_ptr<platform::Sprite>> adLayer{&Layers::adLayer};
    static inline const Layer<std::shared_ptr<Monitor>> monitor{&Layers::monitor};
    // Over all GPU content, placed from the screen's top-left corner without the letterbox
    // offset (the native text-input fields live here).
    static inline const Layer<std::shared_ptr<platform::Sprite>> nativeLayer{&Layers::nativeLayer};
    // The native overlay: over everything, in screen pixels from the screen's top-left corner
    // (the program's own error dialog lives here).
    static inline const Layer<std::shared_ptr<platform::Sprite>> nativeOverlay{&Layers::nativeOverlay};
    // While set (a scene paused under a window), what is drawn before this object of the
    // foreground tree does not change: the render step may show it as a picture taken once
    // instead of drawing it every frame. Empty: everything is drawn every frame.
    static inline const Layer<std::weak_ptr<platform::DisplayObject>> stillUnder{&Layers::stillUnder};
    // The marker whose picture the render step holds for the present screen size and context
    // (null: none), as of the last frame: what is under it is not on the screen, so a scene need
    // not draw into it again while it stays. Compared only, never followed.
    static inline const Layer<const platform::DisplayObject*> stillShown{&Layers::stillShown};
    // The black bars where the used area is narrower or lower than the screen.
    static inline const Layer<std::vector<std::shared_ptr<platform::Quad>>> bars{&Layers::bars};

    // Sets the run's layer tree up (empty) in `run` (the run's order of set-up).
    static void setUp(ApplicationContext& run);

    // Builds the layer tree on the roots of the two 2D trees (each drawing into the whole
    // screen).
    MasterViewport(platform::EventDispatcher& uncaughtErrors, platform::Scene3D* scene3d, const std::shared_ptr<platform::Sprite>& background,
                   const std::shared_ptr<platform::Sprite>& foreground);

    // Takes the layer tree off the display trees and drops it (the end of a run, after its
    // scene has gone; tests).
    static void shutdown();

    // Places the layer tree again for the screen fit in force now (the screen changed its size):
    // the logical layers' scale and place, the trees' centres and the letterbox bars. The layers
    // and what they hold stay as they are.
    static void refit(platform::Sprite& background, platform::Sprite& foreground);

private:
    static std::shared_ptr<platform::Sprite> logicalLayer();
    static void placeLogical(platform::Sprite& layer);
    static void place(platform::Sprite& background, platform::Sprite& foreground);
};

}  // namespace rabbit
