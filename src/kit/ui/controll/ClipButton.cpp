/*
 * Takes the texture of one clip frame and the clip's registration point and passes them to
 * TextureButton, which does all the rest; the clip itself is not kept.
 */
#include "ui/controll/ClipButton.h"

#include "platform/display/MovieClip.h"
#include "platform/runtime/Error.h"

namespace rabbit {

namespace {
std::shared_ptr<platform::Texture> frameOf(const std::shared_ptr<platform::MovieClip>& clip, int frame) {
    if (!clip) throw platform::Error::named("ArgumentError", "[ClipButton] a button needs a clip");
    // Frames count from 0: a clip of 3 frames accepts 0 to 2, and 3 is a RangeError.
    if (frame < 0 || frame >= clip->numFrames())
        throw platform::Error::named("RangeError", "[ClipButton] the clip has no frame " + std::to_string(frame));
    return clip->getFrameTexture(frame);
}
}  // namespace

ClipButton::ClipButton(const std::shared_ptr<platform::MovieClip>& clip, int frame)
    : TextureButton(frameOf(clip, frame), clip->pivotX(), clip->pivotY()) {}

}  // namespace rabbit
