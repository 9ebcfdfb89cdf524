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
    double s = Terminal::contentScaleFactor;
    layer->setPosition(-usedW() / 2 - cx() * s, -usedH() / 2);
    layer->setScale(s);
    return layer;
}

MasterViewport::MasterViewport(platform::EventDispatcher& uncaughtErrorSource, platform::Scene3D* scene, const std::shared_ptr<platform::Sprite>& background,
                               const std::shared_ptr<platform::Sprite>& foreground) {
    uncaughtErrors = &uncaughtErrorSource;
    scene3d = scene;
    // The root of each tree at the centre of the screen.
    background->setPosition(usedW() / 2 + (W() - usedW()) / 2, usedH() / 2 + (H() - usedH()) / 2);
    backgroundRoot = background->addChild(logicalLayer());
    foreground->setPosition(usedW() / 2 + (W() - usedW()) / 2, usedH() / 2 + (H() - usedH()) / 2);
    foregroundRoot = foreground->addChild(logicalLayer());
    windowLayer = foreground->addChild(logicalLayer());
    windowEffectLayer = foreground->addChild(logicalLayer());
    adLayer = foreground->addChild(logicalLayer());
    Lissovane::setContainer(adLayer);

    // Bars over everything of both trees and the 3D scene; only one size is ever cut.
    bars.value().clear();
    auto bar = [&foreground](double x, double y, double w, double h) {
        auto q = std::make_shared<platform::Quad>(w, h, BAR_COLOR);
        q->setPosition(x, y);
        bars.value().push_back(foreground->addChild(q));
    };
    if (W() > usedW()) {
        double bw = (W() - usedW()) / 2;
        bar(-W() / 2, -H() / 2, bw, usedH());
        bar(W() / 2 - bw, -H() / 2, bw, usedH());
    }
    if (H() > usedH()) {
        double bh = (H() - usedH()) / 2;
        bar(-W() / 2, -H() / 2, usedW(), bh);
        bar(-W() / 2, H() / 2 - bh, usedW(), bh);
    }

    // Over all GPU content, from the screen's top-left corner.
    double s = Terminal::contentScaleFactor;
    nativeLayer = foreground->addChild(std::make_shared<platform::Sprite>());
    nativeLayer->setPosition(-W() / 2 - cx() * s, -H() / 2);
    nativeLayer->setScale(s);
    nativeOverlay = foreground->addChild(std::make_shared<platform::Sprite>());
    nativeOverlay->setPosition(-W() / 2, -H() / 2);

    monitor = std::make_shared<Monitor>();
}

void MasterViewport::setUp(ApplicationContext& run) { run.setUp<Layers>(); }

void MasterViewport::shutdown() {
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
