// Area4Background: the fourth area's scenery: rocks and their shadows, the frames in front,
// the back wall and the background in parallax; no clouds and no moon.
#pragma once

#include "scene/stageSelect/ParallaxBackground.h"

namespace rabbit {

class Area4Background : public ParallaxBackground {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/StageSelectBG";
    static constexpr double SCROLL_WIDTH = 6000;
    static constexpr double X = -120, Y = -5;

    Area4Background();

protected:
    void initScrollParts() override;
};

}  // namespace rabbit
