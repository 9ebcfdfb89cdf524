// Area1Background: the first area's scenery: islands, their shadows on the water, woods, water,
// sky and a highlight in parallax; clouds that drift by themselves; and a moon that rises and
// brightens as the map scrolls toward the area's end, mirrored in the water.
#pragma once

#include <memory>
#include <vector>

#include "platform/display/Geometry.h"
#include "scene/stageSelect/LoopViewController.h"
#include "scene/stageSelect/ParallaxBackground.h"

namespace rabbit {

class Area1Background : public ParallaxBackground {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/STAGE_SELECT_BG";
    static constexpr double SCROLL_WIDTH = 7600;
    static constexpr double CLOUD_SCROLL_WIDTH = 5600;
    static constexpr double CLOUD_VX = -0.4;
    // Units below the mirror line over which the reflection fades in.
    static constexpr double MOON_APPEAR_COMPLETE_DY = 30;
    static constexpr double MOON_FIRST_POINT_X = 510, MOON_FIRST_POINT_Y = 900;
    static constexpr double MOON_END_POINT_X = 510, MOON_END_POINT_Y = 180;
    static constexpr double X = -120, Y = -5;

    Area1Background();

    const std::vector<std::shared_ptr<LoopViewController>>& clouds() const { return clouds_; }
    const std::shared_ptr<platform::DisplayObject>& moon() const { return moon_; }
    const std::shared_ptr<platform::DisplayObject>& moonShadow() const { return moonShadow_; }
    const platform::Rectangle& moonReflexArea() const { return moonReflexArea_; }
    double moonRadius() const { return moonRadius_; }

protected:
    // The layers of this kind of area in the order they move: islands, their shadows, woods,
    // water, sky; a fourth row of islands and a highlight where the area has them.
    void addIslandScenery(double islands1Rate, bool withFourthRow, bool withHighlight);

    void initScrollParts() override;
    void initClouds() override;
    void initMoon() override;
    void updateClouds() override;
    void updateMoon() override;

private:
    std::vector<std::shared_ptr<LoopViewController>> clouds_;
    std::shared_ptr<platform::DisplayObject> moon_;
    std::shared_ptr<platform::DisplayObject> moonShadow_;
    platform::Rectangle moonReflexArea_;
    double moonRadius_ = 0;
};

}  // namespace rabbit
