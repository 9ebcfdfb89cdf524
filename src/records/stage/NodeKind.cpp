#include "stage/NodeKind.h"

#include "data/ValueConversion.h"

namespace rabbit {

const NodeKind& NodeKind::fromString(std::string_view text) {
    return ValueConversion::byName<NodeKind>({&NONE, &GAME, &GIFT, &LOCK, &EVENT, &PREV, &NEXT, &SOON}, text);
}

}  // namespace rabbit
