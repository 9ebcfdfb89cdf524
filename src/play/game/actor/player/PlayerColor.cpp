/*
 * Maps the stage's time zone to a fixed tint: white by morning and noon, warmer in the evening,
 * bluer at night; the model name serves only the error text.
 */
#include "game/actor/player/PlayerColor.h"

#include "platform/runtime/Error.h"
#include "stage/TimeZone.h"

namespace rabbit {

std::uint32_t PlayerColor::getColor(const TimeZone& timeZone, const std::string& modelName) {
    if (timeZone == TimeZone::MORNING || timeZone == TimeZone::NOON) return 0xFFFFFFFF;
    if (timeZone == TimeZone::EVENING) return 0xFFFFF4EE;
    if (timeZone == TimeZone::NIGHT) return 0xFFE2F0FF;
    throw platform::Error("Unexpected timeZone : " + timeZone.toString() + ", modelName : " + modelName);
}

}  // namespace rabbit
