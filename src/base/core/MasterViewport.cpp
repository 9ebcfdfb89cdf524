/*
 * Builds the run's stack of display layers and fits it to the screen. The constructor creates the
 * layers, hands the advert layer to Lissovane and calls place, which centres both trees and draws
 * the bars; refit repeats only the placing when the screen changes. All the sums read the scale
 * and used size from Terminal and the view from AppInfo, so those must be set before either runs.
 */
#include "core/MasterViewport.h"

#include "core/AppInfo.h"
#include "core/Lissovane.h"
#include "core/Terminal.h"

namespace rabbit {

namespace {
double W() { return Terminal::fullScreenWidth(); }
double H() { return Terminal::fullScreenHeight(); }
double usedW() { return Terminal::width; }
double usedH() { return Terminal::height; }
double cx() { return AppInfo::currentView ? AppInfo::currentView->x : 0; }
}  // namespace

std::shared_ptr<platform::Sprite> MasterViewport::logicalLayer() {
    auto layer = std::make_shared<platform::Sprite>();
    placeLogical(*layer);
    return layer;
}

// Puts logical x = currentView.x on the left edge of the used area, measured from the screen's
// centre. On 1080 by 1920 the scale is 1.5 and the view starts at -3, so the layer sits at -540 +
// 4.5 = -535.5, and logical -3 lands on -540.
void MasterViewport::placeLogical(platform::Sprite& layer) {
    double s = Terminal::contentScaleFactor;
    layer.setPosition(-usedW() / 2 - cx() * s, -usedH() / 2);
    layer.setScale(s);
}

MasterViewport::MasterViewport(platform::EventDispatcher& uncaughtErrorSource, platform::Scene3D* scene, const std::shared_ptr<platform::Sprite>& background,
                               const std::shared_ptr<platform::Sprite>& foreground) {
    uncaughtErrors = &uncaughtErrorSource;
    scene3d = scene;
    backgroundRoot = background->addChild(logicalLayer());
    foregroundRoot = foreground->addChild(logicalLayer());
    windowLayer = foreground->addChild(logicalLayer());
    windowEffectLayer = foreground->addChild(logicalLayer());
    adLayer = foreground->addChild(logicalLayer());
    Lissovane::setContainer(adLayer);
    // Over all GPU content, from the screen's top-left corner; the bars go in below them.
    nativeLayer = foreground->addChild(std::make_shared<platform::Sprite>());
    nativeOverlay = foreground->addChild(std::make_shared<platform::Sprite>());
    bars.value().clear();
    // Comes after nativeLayer has joined the foreground, because place looks up its child index to
    // insert the bars.
    place(*background, *foreground);

    monitor = std::make_shared<Monitor>();
}

void MasterViewport::refit(platform::Sprite& background, platform::Sprite& foreground) {
    // Before the tree is built, or after shutdown, there is nothing to place.
    if (!backgroundRoot) return;
    for (auto* layer : {&backgroundRoot, &foregroundRoot, &windowLayer, &windowEffectLayer, &adLayer})
        if (*layer) placeLogical(**layer);
    place(background, foreground);
}

void MasterViewport::place(platform::Sprite& background, platform::Sprite& foreground) {
    // The root of each tree at the centre of the screen.
    background.setPosition(usedW() / 2 + (W() - usedW()) / 2, usedH() / 2 + (H() - usedH()) / 2);
    foreground.setPosition(usedW() / 2 + (W() - usedW()) / 2, usedH() / 2 + (H() - usedH()) / 2);

    // Bars over everything of both trees and the 3D scene, under the native layers; only one
    // side is ever cut.
    for (auto& b : bars.value()) b->removeFromParent(true);
    bars.value().clear();
    auto bar = [&foreground](double x, double y, double w, double h) {
        auto q = std::make_shared<platform::Quad>(w, h, BAR_COLOR);
        q->setPosition(x, y);
        // Inserting at the native layer's own index pushes that layer up, so each bar lands just
        // below it and above the advert layer.
        foreground.addChildAt(q, foreground.getChildIndex(nativeLayer.value().get()));
        bars.value().push_back(q);
    };
    if (W() > usedW()) {
        // The cut width is split evenly: a 1000 by 1000 screen with 750 used gets bars 125 wide,
        // from -500 to -375 and from 375 to 500.
        double bw = (W() - usedW()) / 2;
        bar(-W() / 2, -H() / 2, bw, usedH());
        bar(W() / 2 - bw, -H() / 2, bw, usedH());
    }
    if (H() > usedH()) {
        double bh = (H() - usedH()) / 2;
        bar(-W() / 2, -H() / 2, usedW(), bh);
        bar(-W() / 2, H() / 2 - bh, usedW(), bh);
    }

    double s = Terminal::contentScaleFactor;
    nativeLayer->setPosition(-W() / 2 - cx() * s, -H() / 2);
    nativeLayer->setScale(s);
    // Left unscaled, so one unit here is one screen pixel.
    nativeOverlay->setPosition(-W() / 2, -H() / 2);
}

void MasterViewport::setUp(ApplicationContext& run) { run.setUp<Layers>(); }

void MasterViewport::shutdown() {
    // Lissovane lets go of its banner and touch listener while the advert layer still exists.
    Lissovane::hideBanner();
    Lissovane::setContainer(nullptr);
    for (auto* layer : {&backgroundRoot, &foregroundRoot, &windowLayer, &windowEffectLayer, &adLayer, &nativeLayer, &nativeOverlay})
        if (*layer) {
            (*layer)->removeFromParent(true);
            layer->reset();
        }
    for (auto& b : bars) b->removeFromParent(true);
    bars.value().clear();
    monitor.reset();
    uncaughtErrors = nullptr;
    scene3d = nullptr;
}

}  // namespace rabbit
