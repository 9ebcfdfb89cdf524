/*
 * Lists the layers and scroll rates that the shared parallax code moves; building and updating
 * stay in the base class.
 */
#include "scene/stageSelect/Area4Background.h"

namespace rabbit {

Area4Background::Area4Background() : ParallaxBackground(COMPONENT, SCROLL_WIDTH, X, Y) {}

void Area4Background::initScrollParts() {
    // A rock and its shadow share one rate so that they stay together. Over the full scroll of
    // 6000 the frames move 6000 to the left and the back wall 2100.
    addScrollParts({{"rock01", 0.6},
                    {"rock02", 0.45},
                    {"rock03", 0.4},
                    {"rock04", 0.35},
                    {"rockShadow01", 0.6},
                    {"rockShadow02", 0.45},
                    {"rockShadow03", 0.4},
                    {"rockShadow04", 0.35},
                    {"frame1", 1},
                    {"frame2", 1},
                    {"frame3", 1},
                    {"backWall", 0.35},
                    {"backWallShadow", 0.35},
                    {"background", 0.42}});
}

}  // namespace rabbit
