// ScreenLight: a screen-wide overlay of slanted light rays that grow, fade and drift with the
// world's scroll, over a glow, added onto the play. No stage adds it today.
#pragma once

#include <memory>
#include <vector>

#include "game/actor/CylinderActor.h"

namespace rabbit {

class IPicture;

class ScreenLight : public CylinderActor {
public:
    static constexpr const char* LIGHT_IMAGE = "OBJ_LIGHT";
    static constexpr double GLOW_SCALE = 8;
    // A new ray every this many steps.
    static constexpr int RAY_INTERVAL = 4;
    static constexpr double RAY_LENGTH_SCALE = 5;
    static constexpr double RAY_ROTATION = 0.5;
    static constexpr double RAY_TOP = -30;
    static constexpr double SPREAD_START = 0.02;
    static constexpr double SPREAD_DECAY = 0.0002;

    // One ray: its picture and how it grows, fades and drifts.
    struct Light {
        std::shared_ptr<IPicture> image;
        double size = 0;
        double baseLength = 1;
        double baseAlpha = 1;
        double speed = 1;
        double depth = 0;
        double spread = SPREAD_START;
        double left = 0;
        double range = 0;
    };

    void initialize() override;
    void main() override;
    void scroll(double dx, double dy) override;

    const std::vector<Light>& rays() const { return rays_; }
    double left() const { return left_; }
    double range() const { return range_; }

private:
    void addRay();

    std::shared_ptr<IPicture> glow_;
    std::vector<Light> rays_;
    bool bandFixed_ = false;
    double left_ = 0, range_ = 0;
};

}  // namespace rabbit
