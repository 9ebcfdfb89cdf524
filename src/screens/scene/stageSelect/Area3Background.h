// Area3Background: the third area's scenery: the first area's kind with a fourth island row and its
// shadow, islands a little nearer and no highlight.
#pragma once

#include "scene/stageSelect/Area1Background.h"

namespace rabbit {

class Area3Background : public Area1Background {
protected:
    void initScrollParts() override;
};

}  // namespace rabbit
