// Area2Background: the second area's scenery, of the kind of its neighbours (the first and
// third areas): the same component of its own asset group, scroll width, place, clouds and moon;
// four island rows like the third area's at rates between the two, and the first area's highlight.
#pragma once

#include "scene/stageSelect/Area1Background.h"

namespace rabbit {

class Area2Background : public Area1Background {
protected:
    void initScrollParts() override;
};

}  // namespace rabbit
