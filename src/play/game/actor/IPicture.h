// IPicture: what the game's code does with one picture of a play (an image, a frame clip or
// a container of them), whatever display tree draws it.
#pragma once

#include <cstdint>
#include <string>

namespace rabbit {

class IPicture {
public:
    virtual ~IPicture() = default;

    // The asset name it was made from ("" for a plain container).
    virtual const std::string& name() const = 0;

    virtual double x() const = 0;
    virtual void setX(double v) = 0;
    virtual double y() const = 0;
    virtual void setY(double v) = 0;
    virtual double scaleX() const = 0;
    virtual void setScaleX(double v) = 0;
    virtual double scaleY() const = 0;
    virtual void setScaleY(double v) = 0;
    // Radians.
    virtual double rotation() const = 0;
    virtual void setRotation(double v) = 0;
    virtual double alpha() const = 0;
    virtual void setAlpha(double v) = 0;
    virtual bool visible() const = 0;
    virtual void setVisible(bool v) = 0;
    // Multiplied into the picture's colours, 0xRRGGBB; 0xFFFFFF leaves them as they are.
    virtual std::uint32_t color() const = 0;
    virtual void setColor(std::uint32_t rgb) = 0;
    // The shown frame of a clip, from 0; a still image stays at 0.
    virtual int currentFrame() const = 0;
    virtual void gotoFrame(int frame) = 0;
    // Frames of a clip; a still image (or a blank stand-in) has one.
    virtual int numFrames() const { return 1; }
    // How the picture is mixed into what lies under it: BLEND_NORMAL, or BLEND_ADD for glows
    // that brighten what they cover.
    static constexpr const char* BLEND_NORMAL = "normal";
    static constexpr const char* BLEND_ADD = "add";
    virtual const std::string& blendMode() const = 0;
    virtual void setBlendMode(const std::string& mode) = 0;
};

}  // namespace rabbit
