/*
 * Supplies the layer names and rates of a scenery whose building and scrolling are done by the
 * base class.
 */
#include "scene/stageSelect/Area5Background.h"

namespace rabbit {

Area5Background::Area5Background() : ParallaxBackground(COMPONENT, SCROLL_WIDTH, X, Y) {}

void Area5Background::initScrollParts() {
    // Each island has the rate of its shadow, so change the two together or they drift apart. Over
    // the full scroll of 6000, island1 moves 4800 to the left and island3 900.
    addScrollParts({{"island1", 0.8},
                    {"island2", 0.6},
                    {"island6", 0.54},
                    {"island4", 0.3},
                    {"island3", 0.15},
                    {"island5", 0.15},
                    {"islandShadow1", 0.8},
                    {"islandShadow2", 0.6},
                    {"islandShadow6", 0.54},
                    {"islandShadow4", 0.3},
                    {"islandShadow3", 0.15},
                    {"islandShadow5", 0.15},
                    {"front1", 1},
                    {"front2", 1},
                    {"background", 0.43}});
}

}  // namespace rabbit
