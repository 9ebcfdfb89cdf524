/*
 * Looks a stage kind up by name among the two shared instances.
 */
#include "stage/GameKind.h"

#include "utils/ValueConversion.h"

namespace rabbit {

const GameKind& GameKind::fromString(std::string_view text) {
    return ValueConversion::byName<GameKind>({&NORMAL, &EX}, text);
}

}  // namespace rabbit
