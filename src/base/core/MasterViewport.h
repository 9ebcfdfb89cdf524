// MasterViewport: the layer tree, built once at start-up: the two logical roots of the scenes
// (below and over the 3D scene), the window, tap-effect and advert layers over all scene
// content, the native layer, the letterbox bars, the section monitor, and the first scene.
//
// Every logical layer maps the same logical coordinates (the views of AppInfo) to the same
// pixels: the used area is centred on the screen, its left edge at logical x = currentView.x.
#pragma once

#include <memory>
#include <vector>

#include "core/Monitor.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"

namespace platform {
class Scene3D;
}

namespace rabbit {

class MasterViewport {
public:
    static constexpr unsigned BAR_COLOR = 0x000000;

    // Where the run raises its uncaught errors (the application's event loop); null until the
    // layer tree is built.
    static inline platform::EventDispatcher* uncaughtErrors = nullptr;
    static inline platform::Scene3D* scene3d = nullptr;
    static inline std::shared_ptr<platform::Sprite> backgroundRoot;
    static inline std::shared_ptr<platform::Sprite> foregroundRoot;
    static inline std::shared_ptr<platform::Sprite> windowLayer;
    static inline std::shared_ptr<platform::Sprite> windowEffectLayer;
    static inline std::shared_ptr<platform::Sprite> adLayer;
    static inline std::shared_ptr<Monitor> monitor;
    // Over all GPU content, placed from the screen's top-left corner without the letterbox
    // offset (the native text-input fields live here).
    static inline std::shared_ptr<platform::Sprite> nativeLayer;
    // The native overlay: over everything, in screen pixels from the screen's top-left corner
    // (the program's own error dialog lives here).
    static inline std::shared_ptr<platform::Sprite> nativeOverlay;
    // The black bars where the used area is narrower or lower than the screen.
    static inline std::vector<std::shared_ptr<platform::Quad>> bars;

    // Builds the layer tree on the roots of the two 2D trees (each drawing into the whole
    // screen) and constructs the first scene.
    MasterViewport(platform::EventDispatcher& uncaughtErrors, platform::Scene3D* scene3d, const std::shared_ptr<platform::Sprite>& background,
                   const std::shared_ptr<platform::Sprite>& foreground);

    // Drops the layer tree and the live scene (the end of a run; tests).
    static void shutdown();

private:
    static std::shared_ptr<platform::Sprite> logicalLayer();
};

}  // namespace rabbit
