/*
 * Climbs from the target through its parents and stops at the first one that blocks; a null target
 * gives true.
 */
#include "utils/isTouchableInStage.h"

#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"

namespace rabbit {

bool isTouchableInStage(const platform::DisplayObject* target) {
    for (const platform::DisplayObject* o = target; o; o = o->parent())
        if (!o->visible() || !o->touchable()) return false;
    return true;
}

}  // namespace rabbit
