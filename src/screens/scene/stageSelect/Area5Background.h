// Area5Background: the fifth area's scenery: six islands and their shadows, the front and
// the background in parallax; no clouds and no moon.
#pragma once

#include "scene/stageSelect/ParallaxBackground.h"

namespace rabbit {

class Area5Background : public ParallaxBackground {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/StageSelectBG";
    static constexpr double SCROLL_WIDTH = 6000;
    static constexpr double X = -120, Y = 0;

    Area5Background();

protected:
    void initScrollParts() override;
};

}  // namespace rabbit
