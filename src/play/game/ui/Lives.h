// Lives: the stage screen's row of life icons, one per life the rabbit may lose, each showing a
// life left or a life lost.
#pragma once

#include <memory>
#include <vector>

#include "platform/display/Sprite.h"

namespace platform {
class MovieClip;
}

namespace rabbit {

class Lives : public platform::Sprite {
public:
    static constexpr const char* ICON_LIFE = "ICON_LIFE";
    // Distance between the icons' origins.
    static constexpr double ICON_INTERVAL = 90;
    static constexpr int FRAME_LEFT = 0;
    static constexpr int FRAME_LOST = 1;

    // `max` icons side by side from the system group; all show a life left.
    explicit Lives(int max);

    int value() const { return _value; }
    // The first n icons show a life left, the rest a life lost (any n: below 0 all lost, above
    // the maximum all left).
    void setValue(int n);

    const std::vector<std::shared_ptr<platform::MovieClip>>& icons() const { return lives; }

private:
    std::vector<std::shared_ptr<platform::MovieClip>> lives;
    int _value;
};

}  // namespace rabbit
