// DisplayPicture: a picture of a play drawn by the display tree: an asset's image or frame clip
// (a still image is a clip of one frame), handed to the game's code as an IPicture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/actor/IPicture.h"
#include "platform/display/MovieClip.h"

namespace rabbit {

class DisplayPicture : public platform::MovieClip, public IPicture {
public:
    // At least one frame; the pivot is the asset's.
    DisplayPicture(std::string assetName, std::vector<std::shared_ptr<platform::Texture>> frames, double pivotX = 0,
                   double pivotY = 0);
    // The frames and pivot of a clip (or the texture and pivot of an image) made by an asset group.
    static std::shared_ptr<DisplayPicture> of(std::string assetName, const platform::Image& source);

    const std::string& name() const override { return assetName_; }
    double x() const override { return platform::MovieClip::x(); }
    void setX(double v) override { platform::MovieClip::setX(v); }
    double y() const override { return platform::MovieClip::y(); }
    void setY(double v) override { platform::MovieClip::setY(v); }
    double scaleX() const override { return platform::MovieClip::scaleX(); }
    void setScaleX(double v) override { platform::MovieClip::setScaleX(v); }
    double scaleY() const override { return platform::MovieClip::scaleY(); }
    void setScaleY(double v) override { platform::MovieClip::setScaleY(v); }
    double rotation() const override { return platform::MovieClip::rotation(); }
    void setRotation(double v) override { platform::MovieClip::setRotation(v); }
    double alpha() const override { return platform::MovieClip::alpha(); }
    void setAlpha(double v) override { platform::MovieClip::setAlpha(v); }
    bool visible() const override { return platform::MovieClip::visible(); }
    void setVisible(bool v) override { platform::MovieClip::setVisible(v); }
    std::uint32_t color() const override { return color_; }
    void setColor(std::uint32_t rgb) override;
    int currentFrame() const override { return platform::MovieClip::currentFrame(); }
    // Frames beyond the clip show its last one, frames before it its first.
    void gotoFrame(int frame) override;
    int numFrames() const override { return platform::MovieClip::numFrames(); }
    const std::string& blendMode() const override { return platform::MovieClip::blendMode(); }
    void setBlendMode(const std::string& mode) override { platform::MovieClip::setBlendMode(mode); }

private:
    std::string assetName_;
    std::uint32_t color_ = 0xFFFFFF;
};

}  // namespace rabbit
