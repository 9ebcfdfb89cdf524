/*
 * Each property pairs a getter lambda with a setter lambda over the picture passed in, so neither
 * captures anything.
 */
#include "game/actor/PictureProperty.h"

namespace rabbit {

platform::TweenProperty PictureProperty::alpha(const std::shared_ptr<IPicture>& picture) {
    return platform::TweenProperty::of(
        picture, [](IPicture& p) { return p.alpha(); }, [](IPicture& p, double v) { p.setAlpha(v); });
}

platform::TweenProperty PictureProperty::scale(const std::shared_ptr<IPicture>& picture) {
    return platform::TweenProperty::of(
        picture, [](IPicture& p) { return p.scaleX(); },
        [](IPicture& p, double v) {
            // Writing both axes makes unequal scales uniform at the first write.
            p.setScaleX(v);
            p.setScaleY(v);
        });
}

}  // namespace rabbit
