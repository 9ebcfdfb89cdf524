/*
 * Sets up the layers of a scrolling background with their scroll rates, and moves its clouds and
 * moon. The clouds drift by their own loop controllers, while the moon's place and glow are worked
 * out afresh from scrollRate on each update. Its reflection is mirrored at the top edge of a guide
 * area. initMoon() has to run before updateMoon(), which uses the layers and measures it stores.
 */
#include "scene/stageSelect/Area1Background.h"

#include <algorithm>

#include "platform/runtime/Error.h"
#include "ui/design/DesignedSprite.h"

namespace rabbit {

namespace {

// A plain container without the named child throws here, since callers use the result without a
// null test.
std::shared_ptr<platform::DisplayObject> partOf(const platform::DisplayObject& holder, const std::string& name) {
    if (const auto* designed = dynamic_cast<const DesignedSprite*>(&holder)) return designed->part(name);
    const auto* container = dynamic_cast<const platform::DisplayObjectContainer*>(&holder);
    auto child = container ? container->getChildByName(name) : nullptr;
    if (!child) throw platform::Error("[Area1Background] the moon has no " + name);
    return child;
}

double unit(double value) { return std::clamp(value, 0.0, 1.0); }

}  // namespace

Area1Background::Area1Background() : ParallaxBackground(COMPONENT, SCROLL_WIDTH, X, Y) {}

void Area1Background::addIslandScenery(double islands1Rate, bool withFourthRow, bool withHighlight) {
    std::vector<Layer> layers;
    // Islands and their shadows get the same rates, so each shadow stays with its island while
    // scrolling.
    for (const char* kind : {"sprite_islands_", "sprite_islands_shadow_"}) {
        const std::string prefix = kind;
        layers.push_back({prefix + "2", 0.6});
        layers.push_back({prefix + "1", islands1Rate});
        if (withFourthRow) layers.push_back({prefix + "4", 0.3});
        layers.push_back({prefix + "3", 0.2});
    }
    layers.insert(layers.end(), {{"sprite_woods_1", 1}, {"sprite_tree_1", 1}, {"sprite_woods_2", 0.9}, {"water", 1},
                                 {"water_cover", 1}, {"sky", 1}});
    if (withHighlight) layers.push_back({"highlight", 0.1});
    addScrollParts(layers);
}

void Area1Background::initScrollParts() { addIslandScenery(0.4, false, true); }

void Area1Background::initClouds() {
    // All four share one speed and one loop distance, which keeps shadows under their clouds and
    // the copies at a constant spacing.
    for (const char* name : {"sprite_clouds_1", "sprite_clouds_shadow_1", "sprite_clouds_1_copy", "sprite_clouds_shadow_1_copy"})
        clouds_.push_back(LoopViewController::makeViewControllerByVerocityAndDistance(layer(name), CLOUD_VX, 0, CLOUD_SCROLL_WIDTH));
}

void Area1Background::initMoon() {
    moon_ = layer("sprite_moon");
    moonShadow_ = layer("sprite_moonReflex");
    const platform::Rectangle* area = bgSprite_->getGuideAreaByName("area$mask");
    if (!area) throw platform::Error(std::string("[Area1Background] ") + COMPONENT + " has no guide area area$mask");
    moonReflexArea_ = *area;
    moonRadius_ = partOf(*moonShadow_, "normalMoon")->height() / 2;
}

void Area1Background::updateClouds() {
    for (const auto& cloud : clouds_) cloud->update();
}

void Area1Background::updateMoon() {
    // At 0 the moon is at its first point, at 1 at its end point; 0.25 puts it a quarter of the
    // way along.
    const double r = scrollRate;
    const double moonY = MOON_FIRST_POINT_Y * (1 - r) + MOON_END_POINT_Y * r;
    moon_->setPosition(MOON_FIRST_POINT_X * (1 - r) + MOON_END_POINT_X * r, moonY);
    const double top = moonReflexArea_.y;
    // Mirrors the height at the area's top: with top 100 and the moon at 60, the reflection lies
    // at 140.
    const double reflexY = 2 * top - moonY;
    moonShadow_->setPosition(moon_->x(), reflexY);
    partOf(*moon_, "brightMoon")->setAlpha(unit(r));
    partOf(*moonShadow_, "brightMoon")->setAlpha(unit(r));
    partOf(*moonShadow_, "normalMoon")->setAlpha(unit(1 - r));
    // Invisible until the reflection is a full radius below the top, then fading in over
    // MOON_APPEAR_COMPLETE_DY. With a radius of 30, the 140 above gives 10 divided by that
    // distance.
    moonShadow_->setAlpha(unit((reflexY - top - moonRadius_) / MOON_APPEAR_COMPLETE_DY));
}

}  // namespace rabbit
