/*
 * Turns text into one of eight shared kinds by matching their names.
 */
#include "stage/NodeKind.h"

#include "utils/ValueConversion.h"

namespace rabbit {

const NodeKind& NodeKind::fromString(std::string_view text) {
    return ValueConversion::byName<NodeKind>({&NONE, &GAME, &GIFT, &LOCK, &EVENT, &PREV, &NEXT, &SOON}, text);
}

}  // namespace rabbit
