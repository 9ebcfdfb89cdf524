/*
 * Turns text into one of four shared times of day by name.
 */
#include "stage/TimeZone.h"

#include "utils/ValueConversion.h"

namespace rabbit {

const TimeZone& TimeZone::fromString(std::string_view text) {
    return ValueConversion::byName<TimeZone>({&MORNING, &NOON, &EVENING, &NIGHT}, text);
}

}  // namespace rabbit
