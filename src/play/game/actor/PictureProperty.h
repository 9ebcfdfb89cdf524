// PictureProperty: the tween properties of a play picture (alpha, both scales together), read
// and written through a weak handle, so that a tween neither keeps a picture alive nor touches
// one that has gone.
#pragma once

#include <memory>

#include "game/actor/IPicture.h"
#include "platform/tween/TweenProperty.h"

namespace rabbit {

class PictureProperty {
public:
    PictureProperty() = delete;

    static platform::TweenProperty alpha(const std::shared_ptr<IPicture>& picture);
    // Both scales together (read from the horizontal one).
    static platform::TweenProperty scale(const std::shared_ptr<IPicture>& picture);
};

}  // namespace rabbit
