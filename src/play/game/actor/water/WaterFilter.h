// WaterFilter: the water's composition pass, a shader filter on the image of the surface (the
// sky with the reflections, at half resolution). It bends the picture by the two wave sources'
// distortion noise and by the ripple field's heights, and turns it towards white where the mean
// highlight noise is bright and where the ripples are steep.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/FragmentFilter.h"
#include "platform/display/Geometry.h"

namespace rabbit {

class RippleSource;
class WaveSource;

class WaterFilter : public platform::FragmentFilter {
public:
    // Levels (0 to 255) of the mean highlight noise between which a pixel turns white.
    static constexpr double SPECULAR_THRESHOLD_MIN = 172;
    static constexpr double SPECULAR_THRESHOLD_MAX = 188;
    // Levels of the ripple slope between which a pixel turns white.
    static constexpr double RIPPLE_SPECULAR_MIN = 35;
    static constexpr double RIPPLE_SPECULAR_MAX = 200;
    static constexpr int VALUES_PER_VERTEX = 4;
    // How far a ripple height moves the picture, in shares of a 512 × 1024 input; the pass
    // measures it in surface pixels of that input (-20.48, -81.92 per unit of height).
    static constexpr double RIPPLE_OFFSET_X = -0.04;
    static constexpr double RIPPLE_OFFSET_Y = -0.08;
    static constexpr double RIPPLE_INPUT_WIDTH = 512;
    static constexpr double RIPPLE_INPUT_HEIGHT = 1024;
    static constexpr const char* PROGRAM_PREFIX = "WaterFilter__";

    // Channel flags: 1 red, 2 green, 4 blue, anything else alpha. componentX moves the picture
    // across, componentY along and gives the highlight; scaleX and scaleY are the gains, surface
    // pixels per unit of mean noise deviation; the sources and the ripple field must outlive the
    // filter.
    WaterFilter(std::vector<WaveSource*> waveSources, int componentX, int componentY, double scaleX, double scaleY,
                RippleSource& rippleSource, int sourceWidth, int sourceHeight);

    // A colour matrix (4 rows of r, g, b, a factors and an offset in 0..255 units) that makes
    // a pixel white with alpha = clamp(255 / (max - min) × magnify × channel - min / (max - min)).
    static std::array<double, 20> createContrastMatrix(double min, double max, int component, double magnify);
    // The matrix column of a channel flag.
    static int componentColumn(int component);

    // The distortion point: the world's scroll moves the distortion pattern through it.
    platform::Point mapPoint;

    int componentX() const { return componentX_; }
    int componentY() const { return componentY_; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    int sourceWidth() const { return sourceWidth_; }
    int sourceHeight() const { return sourceHeight_; }
    const std::array<double, 20>& highlightColorMatrix() const { return highlightColorMatrix_; }
    const std::array<double, 20>& rippleColorMatrix() const { return rippleColorMatrix_; }
    // The noise coordinates (u, v) of wave source i's distortion and highlight at the surface's
    // top-left corner; across the surface they grow by its size over 512.
    platform::Point distortionOrigin(std::size_t source) const;
    platform::Point highlightOrigin(std::size_t source) const;
    // The program's cache name for the sampling of its textures.
    std::string programName() const;

protected:
    std::shared_ptr<platform::Program> program(int pass) override;
    void activate(const Pass& pass, platform::Program& program) override;

private:
    std::vector<WaveSource*> waveSources_;
    int componentX_;
    int componentY_;
    double scaleX_;
    double scaleY_;
    RippleSource& rippleSource_;
    int sourceWidth_;
    int sourceHeight_;
    std::array<double, 20> highlightColorMatrix_;
    std::array<double, 20> rippleColorMatrix_;
    std::shared_ptr<platform::Program> program_;
    std::uint64_t programGeneration_ = 0;
};

}  // namespace rabbit
