/*
 * Lays out the dots of one edge and adds them as quads to a single batch. The ends are raised
 * first, then the dots are placed relative to the start point, and the batch itself is moved
 * there. A dot's place in the parent is therefore the road's position plus its entry in dots_, a
 * sum StageTreeView relies on.
 */
#include "scene/stagemap/Road.h"

#include <cmath>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/Image.h"
#include "platform/runtime/Error.h"
#include "stage/Node.h"

namespace rabbit {

std::pair<platform::Point, platform::Point> Road::ends(const Node& from, bool fromSelectable, const Node& to,
                                                       bool toSelectable) {
    platform::Point p{from.x, from.y}, q{to.x, to.y};
    const bool fromStage = from.nodeKind == NodeKind::GAME && fromSelectable;
    const bool toStage = to.nodeKind == NodeKind::GAME && toSelectable;
    // y grows downwards, so the smaller y is the upper end. Level ends are both left alone.
    if (p.y < q.y && !fromStage) p.y -= RAISED_END;
    if (p.y > q.y && !toStage) q.y -= RAISED_END;
    return {p, q};
}

std::vector<platform::Point> Road::dotPlaces(platform::Point p, platform::Point q) {
    const double d = std::hypot(q.x - p.x, q.y - p.y);
    const int n = d < MIN_MULTI_DOT_LENGTH ? 1 : static_cast<int>(std::floor(d / INTERVAL));
    // A length of 400 gives 5 dots spaced 400 / 7 = 57.1 apart, from 85.7 to 314.3, with equal
    // gaps at both ends. A single dot lands at 1.5 / 3 of the length, the middle.
    const double spacing = d / (n + 2);
    const double theta = std::atan2(q.y - p.y, q.x - p.x);
    std::vector<platform::Point> places;
    for (int k = 1; k <= n; ++k) {
        const double along = (k + 0.5) * spacing;
        places.push_back({along * std::cos(theta), along * std::sin(theta)});
    }
    return places;
}

Road::Road(const Node& from, bool fromSelectable, const Node& to, bool selectable) {
    if (!SystemAssets::assets) throw platform::Error("[Road] the system group is not loaded");
    const auto [p, q] = ends(from, fromSelectable, to, selectable);
    dotTexture_ = SystemAssets::assets->getTexture(selectable ? STAGE_SELECT_ROAD : STAGE_SELECT_ROAD_D);
    dots_ = dotPlaces(p, q);
    platform::Image dot(dotTexture_);
    dot.alignPivot();
    for (const platform::Point& place : dots_) {
        dot.setPosition(place.x, place.y);
        addQuad(dot);
    }
    setPosition(p.x, p.y + DOTS_DROP);
}

}  // namespace rabbit
