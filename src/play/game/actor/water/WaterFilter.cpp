/*
 * Draws the water in one shader pass: noise and ripple heights displace the point at which the
 * surface is read, then two contrast ramps blend the colour towards white. White is the pixel's
 * own alpha there, as the colours are premultiplied. The constructor works out the ramps once,
 * program() supplies the shader for the current GPU context, and activate() uploads the current
 * offsets. Those offsets live in the wave sources and in mapPoint, so both must be up to date
 * before the filter is drawn.
 */
#include "game/actor/water/WaterFilter.h"

#include <string>

#include "display/ScrollImage.h"
#include "game/actor/water/RippleFilter.h"
#include "game/actor/water/RippleSource.h"
#include "game/actor/water/WaveSource.h"
#include "platform/display/RenderTexture.h"
#include "platform/display/Texture.h"
#include "platform/gpu/GpuContext.h"

namespace rabbit {

namespace {

// The surface is read bilinear and held on its edge.
constexpr const char* INPUT_SAMPLING = "rgba,linear,mipnone,clamp";

// Positions are measured across the surface (0 to 1), whatever part of the input it fills.
// Per pixel: four noise reads, one ripple read, one surface read.
const char* WATER_FRAGMENT = R"(#version 300 es
precision highp float;
in vec2 v_texCoords;
in vec4 v_color;
uniform sampler2D u_texture;
uniform sampler2D u_noise0;
uniform sampler2D u_noise1;
uniform sampler2D u_ripple;
uniform vec2 u_uvScale;
uniform vec2 u_surface;
uniform vec2 u_noiseScale;
uniform vec4 u_distortion;
uniform vec4 u_highlight;
uniform vec4 u_componentX;
uniform vec4 u_componentY;
uniform vec4 u_gain;
uniform vec4 u_rippleMatrix;
uniform vec4 u_contrast;
uniform float u_bias;
out vec4 fragColor;
void main() {
    vec2 s = v_texCoords / u_uvScale;
    vec2 n = s * u_noiseScale;
    vec4 d = texture(u_noise0, u_distortion.xy + n) + texture(u_noise1, u_distortion.zw + n) - 2.0 * u_bias;
    float g = dot(texture(u_noise0, u_highlight.xy + n) + texture(u_noise1, u_highlight.zw + n), u_componentY);
    vec4 ripple = texture(u_ripple, s * u_rippleMatrix.xy + u_rippleMatrix.zw);
    float h = ripple.r - u_bias;
    vec2 offset = u_gain.xy * vec2(dot(d, u_componentX), dot(d, u_componentY)) + u_gain.zw * h;
    vec2 p = clamp(s + offset / u_surface, 0.0, 1.0) * u_uvScale;
    vec4 c = texture(u_texture, p);
    float wh = clamp(u_contrast.x * g + u_contrast.y, 0.0, 1.0);
    float ws = clamp(u_contrast.z * ripple.b + u_contrast.w, 0.0, 1.0);
    vec3 rgb = c.rgb * (1.0 - wh) + wh * c.a;
    rgb = rgb * (1.0 - ws) + ws * c.a;
    fragColor = vec4(rgb, c.a) * v_color;
}
)";

// The shader takes the dot product of this mask and a texel to pick one channel: flag 2 gives (0,
// 1, 0, 0), which is green.
std::array<float, 4> channelMask(int component) {
    std::array<float, 4> mask{0, 0, 0, 0};
    mask[static_cast<std::size_t>(WaterFilter::componentColumn(component))] = 1;
    return mask;
}

// Null when the texture has no root; activate() then leaves that unit unbound.
platform::GpuTexture* gpuOf(platform::Texture& texture) {
    platform::ConcreteTexture* root = texture.root();
    return root ? root->gpu() : nullptr;
}

}  // namespace

int WaterFilter::componentColumn(int component) {
    switch (component) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        default: return 3;
    }
}

std::array<double, 20> WaterFilter::createContrastMatrix(double min, double max, int component, double magnify) {
    std::array<double, 20> m{};
    // White: the colour rows give 255 whatever the pixel.
    m[4] = m[9] = m[14] = 255;
    // For the highlight, magnify is one over the number of sources, since the shader sums their
    // noise. With 172, 188 and two sources the factor is 255 / 16 / 2 = 7.97 and the offset below
    // is -10.75 × 255. Two texels at level 180 sum to 1.412, and 7.97 × 1.412 - 10.75 = 0.5, half
    // white.
    m[static_cast<std::size_t>(15 + componentColumn(component))] = 255 / (max - min) * magnify;
    m[19] = -min / (max - min) * 255;
    return m;
}

// The source count is read from the member, as the parameter has been moved from by then; this
// relies on waveSources_ being declared before the matrices. At least two sources are needed:
// activate() asks for origins 0 and 1 through at(), which throws on a shorter list.
WaterFilter::WaterFilter(std::vector<WaveSource*> waveSources, int componentX, int componentY, double scaleX,
                         double scaleY, RippleSource& rippleSource, int sourceWidth, int sourceHeight)
    : waveSources_(std::move(waveSources)), componentX_(componentX), componentY_(componentY), scaleX_(scaleX),
      scaleY_(scaleY), rippleSource_(rippleSource), sourceWidth_(sourceWidth), sourceHeight_(sourceHeight),
      highlightColorMatrix_(createContrastMatrix(SPECULAR_THRESHOLD_MIN, SPECULAR_THRESHOLD_MAX, componentY,
                                                 1.0 / double(waveSources_.size()))),
      rippleColorMatrix_(createContrastMatrix(RIPPLE_SPECULAR_MIN, RIPPLE_SPECULAR_MAX, 4, 1)) {
    // The surface is the filter's input as it is: no copy of it per frame.
    setReadsTextureDirectly(true);
    // Takes the shader now instead of at the first draw. Without a usable context this is left to
    // a later program() call.
    if (platform::GpuContext::current() && platform::GpuContext::current()->available()) program(0);
}

platform::Point WaterFilter::distortionOrigin(std::size_t i) const {
    // mapPoint counts in noise texels: 256 across shifts u by half a texture.
    const ScrollImage& image = waveSources_.at(i)->image();
    return {image.uvScrollX() - mapPoint.x / WaveSource::TEXTURE_WIDTH,
            image.uvScrollY() - mapPoint.y / WaveSource::TEXTURE_HEIGHT};
}

platform::Point WaterFilter::highlightOrigin(std::size_t i) const {
    // mapPoint is left out here because the world's scroll reaches the highlight through
    // WaveSource::scrollHighlight; using both would count it twice.
    const ScrollImage& image = waveSources_.at(i)->highlightImage();
    return {image.uvScrollX(), image.uvScrollY()};
}

// Only texture sampling goes into the name. Channels, gains and sizes are uniforms, so filters
// that differ in nothing else share one program.
std::string WaterFilter::programName() const {
    std::string name = PROGRAM_PREFIX;
    for (std::size_t i = 0; i < waveSources_.size(); ++i)
        name += (i ? "_" : "") + waveSources_[i]->texture()->lookupFlags(true);
    return name + "__" + INPUT_SAMPLING + "__" + rippleSource_.targetTexture().lookupFlags(true);
}

std::shared_ptr<platform::Program> WaterFilter::program(int) {
    // A new context has a new cache: both water kinds take (or build) the shared program again.
    auto* gpu = platform::GpuContext::current();
    if (!program_ || !gpu || programGeneration_ != gpu->generation()) {
        program_ = cachedProgram(programName(), WATER_FRAGMENT);
        if (gpu) programGeneration_ = gpu->generation();
    }
    return program_;
}

void WaterFilter::activate(const Pass& pass, platform::Program& p) {
    const auto f = [](double v) { return static_cast<float>(v); };
    // These units must match the sampler numbers set below, with the ripple on unit 3.
    const std::array<int, 2> units{1, 2};
    for (std::size_t i = 0; i < waveSources_.size() && i < units.size(); ++i)
        if (auto* noise = gpuOf(*waveSources_[i]->texture())) noise->bind(units[i], true, true);
    if (auto* ripple = gpuOf(rippleSource_.targetTexture())) ripple->bind(3, true, false);
    p.setInt("u_noise0", 1);
    p.setInt("u_noise1", 2);
    p.setInt("u_ripple", 3);
    // The surface fills this share of the input (all of it when read directly).
    p.setVec2("u_uvScale", f(pass.uv.width * sourceWidth_ / pass.contentWidth),
              f(pass.uv.height * sourceHeight_ / pass.contentHeight));
    // Turns an offset in surface pixels into a share of the surface: 10 pixels on a width of 320
    // are 0.03125.
    p.setVec2("u_surface", f(sourceWidth_), f(sourceHeight_));
    p.setVec2("u_noiseScale", f(double(sourceWidth_) / WaveSource::TEXTURE_WIDTH),
              f(double(sourceHeight_) / WaveSource::TEXTURE_HEIGHT));
    const platform::Point d0 = distortionOrigin(0), d1 = distortionOrigin(1);
    const platform::Point h0 = highlightOrigin(0), h1 = highlightOrigin(1);
    const float distortion[4] = {f(d0.x), f(d0.y), f(d1.x), f(d1.y)};
    const float highlight[4] = {f(h0.x), f(h0.y), f(h1.x), f(h1.y)};
    p.setVec4("u_distortion", distortion);
    p.setVec4("u_highlight", highlight);
    p.setVec4("u_componentX", channelMask(componentX_).data());
    p.setVec4("u_componentY", channelMask(componentY_).data());
    // The gains act on the mean deviation of the sources.
    const double sources = double(waveSources_.size());
    // The shader adds up both deviations, so dividing the gain by the count gives the mean. With
    // scaleX 40 and deviations of 0.1 and 0.3, 20 × 0.4 moves the picture by 8 pixels.
    const float gain[4] = {f(scaleX_ / sources), f(scaleY_ / sources), f(RIPPLE_OFFSET_X * RIPPLE_INPUT_WIDTH),
                           f(RIPPLE_OFFSET_Y * RIPPLE_INPUT_HEIGHT)};
    p.setVec4("u_gain", gain);
    const platform::Matrix& m = rippleSource_.matrix();
    // Only scale and translation are passed on, so the ripple matrix must hold no rotation or
    // skew.
    const float rippleMatrix[4] = {f(m.a), f(m.d), f(m.tx), f(m.ty)};
    p.setVec4("u_rippleMatrix", rippleMatrix);
    // The alpha rows of the two contrast matrices: factor and offset (0..255 units).
    const std::size_t column = static_cast<std::size_t>(15 + componentColumn(componentY_));
    // Shader channels run from 0 to 1, so the offsets are divided by 255 while the factors stay as
    // they are. Index 17 is the blue column of the alpha row: it must agree with the flag 4 given
    // to rippleColorMatrix_ and with the shader's ripple.b.
    const float contrast[4] = {f(highlightColorMatrix_[column]), f(highlightColorMatrix_[19] / 255),
                               f(rippleColorMatrix_[17]), f(rippleColorMatrix_[19] / 255)};
    p.setVec4("u_contrast", contrast);
    // The zero level of both the noise and the ripple heights: a channel at this value displaces
    // nothing.
    p.setFloat("u_bias", f(RippleFilter::BIAS));
}

}  // namespace rabbit
