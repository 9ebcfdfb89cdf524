// Guide: where the rabbit will jump while it is pulled back: an end marker at the predicted
// landing point and a line of dots crawling toward it; during a balloon float a vertical line
// of dots down to a pulsing marker on the ground. The rabbit places the marker and calls it
// every step; the guide only lays out and animates the dots.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "game/actor/CylinderActor.h"

namespace rabbit {

class IPicture;
class TrajectoryElement;

class Guide : public CylinderActor {
public:
    // Crawl of the dots per step; the dots lie LINE_SPEED * LINE_INTERVAL = 50 apart.
    static constexpr double LINE_SPEED = 2.5;
    static constexpr int LINE_INTERVAL = 20;
    static constexpr double BALOON_LINE_SPEED = 0.83;
    static constexpr int BALOON_INTERVAL = 60;
    // The last dot fades out over this distance to the marker.
    static constexpr double FADE_DISTANCE = 40;
    static constexpr const char* CLIP = "EFFECT_GUIDE";

    Guide();
    void initialize() override;

    // The straight line from the rabbit toward the marker along dir (256ths of a turn).
    void show(double playerX, double playerY, double dir);
    // The vertical line from the rabbit's height down to the marker.
    void showBalloonGuide(double playerX, double playerY, double playerZ);
    // No dots, nothing shown.
    void hide();
    // No dots, the marker alone at scale 1.2.
    void showOnlyMarker();
    // Moves every dot as a scroll does.
    void scrollTrajectory(double scrollX, double scrollY);

    // The dots laid out now, from the rabbit on; none while hidden or showing the marker alone.
    const std::optional<std::vector<TrajectoryElement*>>& trajectory() const { return trajectory_; }
    int offset() const { return offset_; }
    IPicture& marker() const { return *guideEnd_; }

private:
    // The dot of that index, reused or added, at the point with full opacity.
    TrajectoryElement& placeDot(std::size_t index, double x, double y, double z, int frame);
    // The dots from `placed` on vanish.
    void dropDotsFrom(std::size_t placed);

    std::optional<std::vector<TrajectoryElement*>> trajectory_;
    int offset_ = 0;
    std::shared_ptr<IPicture> guideEnd_;
};

}  // namespace rabbit
