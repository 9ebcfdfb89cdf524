// TrajectoryElement: one dot of the aiming guide's line; it moves only when the guide places it
// or the world scrolls.
#pragma once

#include <memory>

#include "game/actor/CylinderActor.h"

namespace rabbit {

class IPicture;

class TrajectoryElement : public CylinderActor {
public:
    static constexpr const char* IMAGE = "EFFECT_GUIDE_LINE";
    // Frame 0 for the dots of an aim, 1 for those of the balloon guide.
    explicit TrajectoryElement(int frame = 0);
    void initialize() override;
    int frame() const { return frame_; }

private:
    int frame_;
    std::shared_ptr<IPicture> picture_;
};

}  // namespace rabbit
