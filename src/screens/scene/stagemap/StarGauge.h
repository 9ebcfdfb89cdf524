// StarGauge: the player's total of stars on the map: the star picture and the total in digit
// pictures beside it.
#pragma once

#include <memory>

#include "platform/display/Sprite.h"

namespace rabbit {

class UserData;

class StarGauge : public platform::Sprite {
public:
    static constexpr const char* NUM_IMAGE_PREFIX = "STAGE_SELECT_NUMBER_";
    static constexpr double NUM_MARGIN = 3;
    static constexpr const char* STAR_ICON = "STAR_ALL";
    static constexpr double NUM_SCALE = 1.4;
    static constexpr double COUNT_GAP_X = 7, COUNT_Y = 7;

    explicit StarGauge(UserData& userdata);

    // Draws the digits again from the current total.
    void refresh();
    const std::shared_ptr<platform::Sprite>& starCountContainer() const { return starCountContainer_; }

private:
    UserData& userdata_;
    std::shared_ptr<platform::Sprite> starCountContainer_;
};

}  // namespace rabbit
