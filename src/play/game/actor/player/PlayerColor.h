// PlayerColor: the tint of the rabbit model by the stage's time of day.
#pragma once

#include <cstdint>
#include <string>

namespace rabbit {

class TimeZone;

class PlayerColor {
public:
    PlayerColor() = delete;
    // 0xAARRGGBB; a time zone outside the four is the error "Unexpected timeZone : " naming it
    // and the model.
    static std::uint32_t getColor(const TimeZone& timeZone, const std::string& modelName);
};

}  // namespace rabbit
