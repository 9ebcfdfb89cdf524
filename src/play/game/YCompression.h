// YCompression: how the play's ground is seen, at a slant from above: a length along y shows
// 1/FACTOR as long as the same length along x, so a round step is drawn as an ellipse and a ground
// distance counts y FACTOR times. The camera's tilt and the level editor's y scale follow from it.
#pragma once

namespace rabbit {

class YCompression {
public:
    YCompression() = delete;

    static constexpr double FACTOR = 1.5;
};

}  // namespace rabbit
