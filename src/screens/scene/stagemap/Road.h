// Road: the dotted road of one edge of the stage tree on the map, its dots drawn in one batch.
// The upper end of a road is raised where it meets a node that has no stage button, so the dots
// end under the node's picture rather than over it.
#pragma once

#include <memory>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/display/QuadBatch.h"

namespace platform {
class Texture;
}

namespace rabbit {

class Node;

class Road : public platform::QuadBatch {
public:
    // Units of road length per dot.
    static constexpr double INTERVAL = 80;
    // Shorter roads than this get a single dot.
    static constexpr double MIN_MULTI_DOT_LENGTH = INTERVAL + 140;
    static constexpr double RAISED_END = 20;
    // The dots run this far below the line between the two nodes.
    static constexpr double DOTS_DROP = 10;
    static constexpr const char* STAGE_SELECT_ROAD = "STAGE_SELECT_ROAD0000";
    static constexpr const char* STAGE_SELECT_ROAD_D = "STAGE_SELECT_ROAD_D0000";

    // from: the parent, to: the child; selectable: whether the child can be entered.
    Road(const Node& from, bool fromSelectable, const Node& to, bool selectable);

    // The dots' places from the start point p to the end point q (after raising), relative to p.
    static std::vector<platform::Point> dotPlaces(platform::Point p, platform::Point q);
    // The two ends after raising: the upper end, unless a selectable stage stands there.
    static std::pair<platform::Point, platform::Point> ends(const Node& from, bool fromSelectable, const Node& to,
                                                            bool toSelectable);

    const std::vector<platform::Point>& dots() const { return dots_; }
    const std::shared_ptr<platform::Texture>& dotTexture() const { return dotTexture_; }

private:
    std::vector<platform::Point> dots_;
    std::shared_ptr<platform::Texture> dotTexture_;
};

}  // namespace rabbit
