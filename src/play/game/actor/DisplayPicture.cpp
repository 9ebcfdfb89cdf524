/*
 * Wraps an asset's textures in a clip of its own and keeps the asset name and tint beside it, so
 * the game reads both back from here.
 */
#include "game/actor/DisplayPicture.h"

#include <algorithm>

namespace rabbit {

DisplayPicture::DisplayPicture(std::string assetName, std::vector<std::shared_ptr<platform::Texture>> frames,
                               double pivotX, double pivotY)
    : platform::MovieClip(std::move(frames)), assetName_(std::move(assetName)) {
    setName(assetName_);
    setPivot(pivotX, pivotY);
}

std::shared_ptr<DisplayPicture> DisplayPicture::of(std::string assetName, const platform::Image& source) {
    std::vector<std::shared_ptr<platform::Texture>> frames;
    // A clip hands over each frame's texture, any other image just one; the textures are shared
    // with the source, the playing position is not.
    if (auto* clip = dynamic_cast<const platform::MovieClip*>(&source)) {
        for (int i = 0; i < clip->numFrames(); ++i) frames.push_back(clip->getFrameTexture(i));
    } else {
        frames.push_back(source.texture());
    }
    return std::make_shared<DisplayPicture>(std::move(assetName), std::move(frames), source.pivotX(), source.pivotY());
}

void DisplayPicture::setColor(std::uint32_t rgb) {
    // Drops bits above the colour: 0xFF112233 is kept as 0x112233.
    color_ = rgb & 0xFFFFFF;
    platform::MovieClip::setColor(color_);
}

void DisplayPicture::gotoFrame(int frame) { setCurrentFrame(std::clamp(frame, 0, numFrames() - 1)); }

}  // namespace rabbit
