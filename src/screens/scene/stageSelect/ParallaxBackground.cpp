/*
 * Builds the design component, lets the subclass register its layers, and on each update places
 * them by the latest scroll rate. Setting the rate moves nothing until the next update.
 */
#include "scene/stageSelect/ParallaxBackground.h"

#include "assets/AssetProvider.h"
#include "assets/StageSelectAssets.h"
#include "platform/runtime/Error.h"
#include "ui/design/DesignedSprite.h"
#include "ui/design/UIDesigner.h"

namespace rabbit {

ParallaxBackground::ParallaxBackground(std::string componentName, double scrollWidth, double x, double y)
    : componentName_(std::move(componentName)), scrollWidth_(scrollWidth), x_(x), y_(y) {}

void ParallaxBackground::init() {
    if (!StageSelectAssets::assets) throw platform::Error("[ParallaxBackground] the map's asset group is not loaded");
    const AssetProvider& group = *StageSelectAssets::assets;
    auto design = group.getXML(DESIGN_STAGE_SELECT);
    if (!design) throw platform::Error(std::string("[ParallaxBackground] the map's group has no ") + DESIGN_STAGE_SELECT);
    bgSprite_ = UIDesigner::getComponent(componentName_, *design, group);
    // The component must exist by now, because layer() looks the parts up in it. Each mover takes
    // its part's position as its base here, before any scrolling.
    initScrollParts();
    initClouds();
    initMoon();
    bgSprite_->setPosition(x_, y_);
    addChild(bgSprite_);
}

void ParallaxBackground::update() {
    // An update before init() has no parts to move and does nothing.
    if (!bgSprite_) return;
    updateScrollParts();
    updateClouds();
    updateMoon();
}

void ParallaxBackground::updateScrollParts() {
    // At rate 0.5 and a scroll width of 6000 the offset is -3000, so a layer of rate 0.35 stands
    // 1050 left of its base.
    for (auto& part : scrollPartsList_) part.setScrollOffset(-scrollRate * scrollWidth_, 0);
}

void ParallaxBackground::addScrollParts(const std::vector<Layer>& layers) {
    for (const Layer& l : layers) scrollPartsList_.emplace_back(layer(l.name), l.rate, 1);
}

std::shared_ptr<platform::DisplayObject> ParallaxBackground::layer(const std::string& name) const {
    return bgSprite_->part(name);
}

}  // namespace rabbit
