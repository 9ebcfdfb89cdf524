// FragmentFilter: draws a display object into a texture first and then through one or more
// shader passes onto the target. The input texture has power-of-two sides with the object's
// picture in its top-left part. Subclasses give the programs (kept in the context's program
// cache by name) and set their constants, extra textures and extra vertex data per pass.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/gpu/GpuTexture.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/RenderTarget.h"

namespace platform {

class DisplayObject;
class Painter;

class FragmentFilter {
public:
    // What a pass draws from and onto.
    struct Pass {
        int index = 0;
        int count = 1;
        // The texture this pass samples (bound to unit 0 as "u_texture") and the picture of
        // the object itself (the first pass's input).
        GpuTexture* input = nullptr;
        GpuTexture* original = nullptr;
        // Input size in pixels (powers of two) and the part the picture fills (pixels).
        int inputWidth = 0;
        int inputHeight = 0;
        double contentWidth = 0;
        double contentHeight = 0;
        // The picture's part of the input in texture coordinates: (0, 0, fw, fh).
        Rectangle uv;
        // Where the result lands, in the target's space (the object's bounds plus padding).
        Rectangle bounds;
        double resolution = 1;
    };

    virtual ~FragmentFilter();

    // Draws the object through the filter; the painter's state holds the object's transform.
    void render(Painter& painter, DisplayObject& object);

    // Pixels of the filter textures per point of the target (lower is cheaper and blurrier).
    double resolution() const { return resolution_; }
    void setResolution(double r) { resolution_ = r > 0 ? r : 1; }
    // Extra room around the object's bounds, in target units.
    double paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    void setPadding(double all) { paddingLeft = paddingRight = paddingTop = paddingBottom = all; }

    // Bilinear reads of the pass input (the default), or nearest: a simulation that keeps one
    // cell in one texel reads exactly that cell.
    bool textureSmoothing() const { return textureSmoothing_; }
    void setTextureSmoothing(bool v) { textureSmoothing_ = v; }
    // A filter on an image that shows a whole texture pixel for pixel (no padding, no scaling,
    // no rotation, the texture's own coordinates) may read that texture as its first input
    // instead of drawing a copy of it first: one render-target switch and one full-size draw
    // fewer per render. The input's sides are then the texture's own (not powers of two) and
    // the picture fills all of it; a read past the picture's edge gives the edge pixel, where a
    // copy would give transparency. Any other object is copied as usual.
    bool readsTextureDirectly() const { return readsTextureDirectly_; }
    void setReadsTextureDirectly(bool v) { readsTextureDirectly_ = v; }

    virtual int numPasses() const { return 1; }
    // Frees the filter's textures.
    virtual void dispose();

protected:
    FragmentFilter() = default;
    // The program of a pass; its vertex stage takes the standard layout (see Painter).
    virtual std::shared_ptr<Program> program(int pass) = 0;
    // Sets the pass's uniforms and extra inputs; the program is active, "u_mvp" is set and
    // the input is bound to unit 0. The pass draws one quad of four vertices in the order
    // top-left, top-right, bottom-left, bottom-right: extra per-vertex data goes in a buffer of
    // the filter's own bound at attribute locations from 3 (disabled again after the pass).
    virtual void activate(const Pass& pass, Program& program) {
        (void)pass;
        (void)program;
    }
    // Padding the filter needs on top of the caller's (blur reach, for instance).
    virtual double extraPadding() const { return 0; }
    // The program of that name from the cache, or made from the fragment source with the
    // standard vertex shader and registered.
    static std::shared_ptr<Program> cachedProgram(const std::string& name, const std::string& fragmentSource);
    // The same with a vertex shader of the filter's own. It takes the standard inputs
    // (a_position at location 0, a_texCoords at 1, a_color at 2, "u_mvp") and may read the
    // filter's own per-vertex data from location 3 on.
    static std::shared_ptr<Program> cachedProgram(const std::string& name, const std::string& vertexSource,
                                                  const std::string& fragmentSource);

private:
    struct Buffer {
        std::unique_ptr<GpuTexture> texture;
        std::unique_ptr<RenderTarget> target;
    };
    Buffer& buffer(std::size_t i, int width, int height);
    // The object's own texture when it can serve as the first input as it is (see
    // readsTextureDirectly), or null.
    GpuTexture* directInput(Painter& painter, DisplayObject& object, const Rectangle& bounds, double resolution) const;
    std::vector<Buffer> buffers_;
    double resolution_ = 1;
    bool textureSmoothing_ = true;
    bool readsTextureDirectly_ = false;
};

// The standard colour matrix maths (4 rows of r, g, b, a factors and an offset in 0..255 units).
class ColorMatrix {
public:
    ColorMatrix() { reset(); }
    void reset();
    const std::array<double, 20>& values() const { return m_; }
    void setValues(const std::array<double, 20>& v) { m_ = v; }
    // Applies another matrix after this one.
    void concat(const std::array<double, 20>& other);
    void invert();
    // value -1..1 for each adjustment (0 changes nothing); hue in half turns.
    void adjustSaturation(double value);
    void adjustContrast(double value);
    void adjustBrightness(double value);
    void adjustHue(double value);
    // Moves colours towards one colour (0xRRGGBB) by amount 0..1, keeping their lightness.
    void tint(unsigned color, double amount = 1.0);
    // The matrix applied to one straight-alpha colour (channels 0..1).
    std::array<double, 4> apply(const std::array<double, 4>& rgba) const;

private:
    std::array<double, 20> m_;
};

class ColorMatrixFilter : public FragmentFilter {
public:
    ColorMatrixFilter() = default;
    explicit ColorMatrixFilter(const ColorMatrix& m) : matrix_(m) {}
    ColorMatrix& matrix() { return matrix_; }

protected:
    std::shared_ptr<Program> program(int pass) override;
    void activate(const Pass& pass, Program& program) override;

private:
    ColorMatrix matrix_;
};

// Separable Gaussian blur: blurX and blurY in points (about the standard deviation).
class BlurFilter : public FragmentFilter {
public:
    explicit BlurFilter(double blurX = 1, double blurY = 1, double resolution = 1);
    double blurX = 1;
    double blurY = 1;
    int numPasses() const override;

protected:
    std::shared_ptr<Program> program(int pass) override;
    void activate(const Pass& pass, Program& program) override;
    double extraPadding() const override;
    // Which direction a pass blurs (0 across, 1 down) given the passes in use.
    int direction(int pass) const;
};

// A blurred, coloured halo of the object's shape drawn beneath the object.
class GlowFilter : public BlurFilter {
public:
    explicit GlowFilter(unsigned color = 0xFFFF00, double alpha = 1, double blur = 1, double strength = 1);
    unsigned color;
    double glowAlpha;
    double strength;
    int numPasses() const override { return BlurFilter::numPasses() + 1; }

protected:
    std::shared_ptr<Program> program(int pass) override;
    void activate(const Pass& pass, Program& program) override;
};

}  // namespace platform
