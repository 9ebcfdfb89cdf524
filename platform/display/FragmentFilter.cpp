/*
 * Draws a display object through shader passes: the object is first rendered into a texture,
 * intermediate passes go back and forth between two more textures, and the last pass lands on the
 * current target. The base class runs that sequence in render() and asks the subclass, for each
 * pass, for a program and then for its uniforms. The painter's modelview must hold the object's
 * transform on entry, since the filtered area is worked out from it. Textures are kept between
 * renders and remade when the needed size changes. The filters here are a colour matrix, a
 * two-direction blur, and a glow that adds one pass to the blur.
 */
#include "platform/display/FragmentFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/display/DisplayObject.h"
#include "platform/display/Painter.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/gpu/ProgramCache.h"

namespace platform {

namespace {

// Filter textures never exceed this many pixels a side; larger objects are filtered at a lower
// resolution.
constexpr int MAX_FILTER_TEXTURE = 4096;
// A blur reaches this many standard deviations.
constexpr double BLUR_REACH = 3.0;
// The blur shader's loop bound: taps on each side of a pixel.
constexpr int MAX_BLUR_TAPS = 48;
// These sum to 1, which is what lets the saturation and hue matrices below leave greys unchanged.
constexpr double LUMA_R = 0.299, LUMA_G = 0.587, LUMA_B = 0.114;

// Rounds up: 300 gives 512, 512 stays 512, and anything below 2 gives 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// Texture colours are premultiplied by alpha, but the matrix is meant for straight colours, so the
// shader divides by alpha, applies it and multiplies back. The tiny minimum alpha keeps the
// division defined for transparent pixels.
const char* COLOR_MATRIX_FRAGMENT = R"(#version 300 es
precision highp float;
in vec2 v_texCoords;
in vec4 v_color;
uniform sampler2D u_texture;
uniform mat4 u_matrix;
uniform vec4 u_offset;
out vec4 fragColor;
void main() {
    vec4 c = max(texture(u_texture, v_texCoords), vec4(0.0, 0.0, 0.0, 0.0001));
    c.rgb /= c.a;
    c = clamp(u_matrix * c + u_offset, 0.0, 1.0);
    c.rgb *= c.a;
    fragColor = c * v_color;
}
)";

// Weights follow exp(-i²/2σ²) and are divided by their total, so brightness is kept. With σ 1 and
// 3 taps they are about 0.607, 0.135 and 0.011 a side, total about 2.51. The literal 48 must stay
// equal to MAX_BLUR_TAPS, which caps u_taps.
const char* BLUR_FRAGMENT = R"(#version 300 es
precision highp float;
in vec2 v_texCoords;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec2 u_step;
uniform float u_sigma;
uniform int u_taps;
out vec4 fragColor;
void main() {
    vec4 sum = texture(u_texture, v_texCoords);
    float total = 1.0;
    for (int i = 1; i <= 48; ++i) {
        if (i > u_taps) break;
        float w = exp(-float(i * i) / (2.0 * u_sigma * u_sigma));
        vec2 d = u_step * float(i);
        sum += (texture(u_texture, v_texCoords + d) + texture(u_texture, v_texCoords - d)) * w;
        total += 2.0 * w;
    }
    fragColor = sum / total * v_color;
}
)";

// Uses only the alpha of the blurred input, recolours it, and puts it under the original with
// premultiplied "over" blending, so opaque parts of the object hide the glow. Both textures are
// read at the same coordinates and so must hold the picture in the same place.
const char* GLOW_FRAGMENT = R"(#version 300 es
precision highp float;
in vec2 v_texCoords;
in vec4 v_color;
uniform sampler2D u_texture;
uniform sampler2D u_original;
uniform vec4 u_glowColor;
uniform float u_strength;
out vec4 fragColor;
void main() {
    vec4 o = texture(u_original, v_texCoords);
    float a = clamp(texture(u_texture, v_texCoords).a * u_strength, 0.0, 1.0) * u_glowColor.a;
    vec4 glow = vec4(u_glowColor.rgb * a, a);
    fragColor = (o + glow * (1.0 - o.a)) * v_color;
}
)";

}  // namespace

FragmentFilter::~FragmentFilter() = default;

// The filter stays usable: the next render allocates its textures again through buffer().
void FragmentFilter::dispose() { buffers_.clear(); }

// The cache looks at the name alone, so one name must stand for one shader source; the source is
// used only when the program is first built.
std::shared_ptr<Program> FragmentFilter::cachedProgram(const std::string& name, const std::string& fragmentSource) {
    return ProgramCache::current().getOrCreate(
        name, [&] { return std::make_shared<Program>(Painter::standardVertexShader(), fragmentSource, name); });
}

std::shared_ptr<Program> FragmentFilter::cachedProgram(const std::string& name, const std::string& vertexSource,
                                                      const std::string& fragmentSource) {
    return ProgramCache::current().getOrCreate(name,
                                               [&] { return std::make_shared<Program>(vertexSource, fragmentSource, name); });
}

// Growing the vector can move the Buffer entries, so a returned reference is good only until a
// call with a higher index. The textures themselves stay where they are on the heap, which is why
// render() carries texture pointers from pass to pass.
FragmentFilter::Buffer& FragmentFilter::buffer(std::size_t i, int width, int height) {
    if (buffers_.size() <= i) buffers_.resize(i + 1);
    Buffer& b = buffers_[i];
    if (!b.texture || b.texture->width() != width || b.texture->height() != height) {
        // The target was built on the old texture, so it goes before that texture is replaced.
        b.target.reset();
        b.texture = std::make_unique<GpuTexture>(width, height);
        b.target = std::make_unique<RenderTarget>(*b.texture);
    }
    return b;
}

// Every test guards one way in which reading the texture itself would differ from reading a
// rendered copy; the first mismatch returns null and render() makes the copy.
GpuTexture* FragmentFilter::directInput(Painter& painter, DisplayObject& object, const Rectangle& b, double res) const {
    if (!readsTextureDirectly_ || res != 1) return nullptr;
    auto* quad = dynamic_cast<Quad*>(&object);
    if (!quad || !quad->texture()) return nullptr;
    Texture* texture = quad->texture().get();
    ConcreteTexture* root = texture->root();
    // The whole of the root texture, in its own coordinates (checked below), whatever texture
    // object wraps it.
    if (!root || !root->gpu()) return nullptr;
    // The texture must land on the target pixel for pixel, as a copy would have it.
    const Matrix& m = painter.state().modelview;
    const double scale = root->scale();
    constexpr double EPS = 1e-9;
    // Allows no rotation or skew, and only the scale that maps texture points to texture pixels.
    // Translation is not tested, since it affects only where the bounds lie.
    if (std::abs(m.b) > EPS || std::abs(m.c) > EPS || std::abs(m.a - scale) > EPS || std::abs(m.d - scale) > EPS)
        return nullptr;
    const auto& pos = quad->positions();
    const auto& uv = quad->rootTexCoords();
    const double w = root->width(), h = root->height();
    const Point corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    const Point texels[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        if (std::abs(pos[i].x - corners[i].x) > EPS || std::abs(pos[i].y - corners[i].y) > EPS) return nullptr;
        if (std::abs(uv[i].x - texels[i].x) > EPS || std::abs(uv[i].y - texels[i].y) > EPS) return nullptr;
        // Vertex colours and alphas would be applied while drawing a copy but are lost in a direct
        // read, so only plain white, opaque corners qualify.
        if (quad->colors()[i] != 0xFFFFFF || quad->alphas()[i] != 1) return nullptr;
    }
    // The bounds must be the picture's own: no padding around it.
    if (std::abs(b.width - root->nativeWidth()) > 1e-6 || std::abs(b.height - root->nativeHeight()) > 1e-6) return nullptr;
    // Never read the texture that is being drawn into.
    if (painter.currentTargetTexture() == root->gpu()) return nullptr;
    return root->gpu();
}

void FragmentFilter::render(Painter& painter, DisplayObject& object) {
    // Its passes draw into textures of their own: nothing a signing walk can sum up.
    if (painter.signing()) return painter.markUnsigned();
    if (!painter.context().available()) return;
    Matrix outer = painter.state().modelview;
    // The object's own bounds become an axis-aligned box in target space, so a rotated object is
    // filtered within its enclosing box.
    Rectangle b = outer.transformRect(object.getBounds(&object));
    double extra = extraPadding();
    // Padding is added after the transform and therefore does not grow with the object's scale.
    b = Rectangle(b.x - paddingLeft - extra, b.y - paddingTop - extra, b.width + paddingLeft + paddingRight + 2 * extra,
                  b.height + paddingTop + paddingBottom + 2 * extra);
    if (b.isEmpty()) return;
    double res = resolution_;
    double largest = std::max(b.width, b.height) * res;
    // A side of 5000 at resolution 1 lowers the resolution to about 0.819, for a side of 4096.
    // Pass::resolution carries the lowered value, so the blur shrinks its radius to match.
    if (largest > MAX_FILTER_TEXTURE) res *= MAX_FILTER_TEXTURE / largest;

    Pass pass;
    pass.count = numPasses();
    pass.bounds = b;
    pass.resolution = res;
    int cw = 0, ch = 0, pw = 0, ph = 0;
    GpuTexture* input = directInput(painter, object, b, res);
    if (input) {
        cw = pw = input->width();
        ch = ph = input->height();
        pass.uv = Rectangle(0, 0, 1, 1);
    } else {
        cw = std::max(1, static_cast<int>(std::ceil(b.width * res)));
        ch = std::max(1, static_cast<int>(std::ceil(b.height * res)));
        pw = nextPowerOfTwo(cw);
        ph = nextPowerOfTwo(ch);
        Buffer& in = buffer(0, pw, ph);
        painter.pushRenderTarget(*in.target, true);
        // The order matters: object to target space, padded box corner to the origin, then scaling
        // to texture pixels. With b.x 100 and resolution 0.5, target x 140 lands on pixel 20.
        Matrix m = outer;
        m.translate(-b.x, -b.y);
        m.scale(res, res);
        painter.state().modelview = m;
        object.render(painter);
        painter.popRenderTarget();
        input = in.texture.get();
        // The picture fills only the top-left part: 300 pixels in a 512 texture end at u = 0.586.
        pass.uv = Rectangle(0, 0, double(cw) / pw, double(ch) / ph);
    }
    pass.original = input;
    pass.inputWidth = pw;
    pass.inputHeight = ph;
    pass.contentWidth = cw;
    pass.contentHeight = ch;
    for (int i = 0; i < pass.count; ++i) {
        pass.index = i;
        pass.input = input;
        std::shared_ptr<Program> prog = program(i);
        // Captures input by reference, so it binds whichever texture is current when it runs;
        // input moves on only after the draw.
        auto setup = [&](Program& p) {
            input->bind(0, textureSmoothing_, false);
            p.setInt("u_texture", 0);
            activate(pass, p);
        };
        if (i < pass.count - 1) {
            // Outputs alternate between buffers 1 and 2, so a pass does not write the texture it
            // reads. Buffer 0 is left alone because pass.original may point at it. Three
            // intermediate passes write 1, 2, 1.
            Buffer& out = buffer(1 + static_cast<std::size_t>(i % 2), pw, ph);
            painter.pushRenderTarget(*out.target, true);
            // Keeps the same size and corner as the input, so pass.uv holds for every pass.
            painter.drawTexturedRect(Rectangle(0, 0, cw, ch), pass.uv, *prog, setup);
            painter.popRenderTarget();
            input = out.texture.get();
        } else {
            painter.pushState();
            // The bounds are already in target space; leaving the object's transform in place
            // would apply it twice.
            painter.state().modelview.identity();
            painter.drawTexturedRect(b, pass.uv, *prog, setup);
            painter.popState();
        }
    }
    // The passes bind textures and set up programs on their own, so GPU state remembered by the
    // painter may no longer hold.
    painter.invalidateCaches();
}

// ---- ColorMatrix ----

void ColorMatrix::reset() { m_ = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}; }

// Computes other × current, with offsets treated as a fifth column: the new offset is the other's
// own plus its factors applied to the old offsets. Brightness 0.5 then contrast 1 gives -128 + 2 ×
// 127.5 = 127. The result is built aside because m_ is read throughout.
void ColorMatrix::concat(const std::array<double, 20>& o) {
    std::array<double, 20> r{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            double s = col == 4 ? o[static_cast<std::size_t>(row * 5 + 4)] : 0;
            for (int k = 0; k < 4; ++k)
                s += o[static_cast<std::size_t>(row * 5 + k)] * m_[static_cast<std::size_t>(k * 5 + col)];
            r[static_cast<std::size_t>(row * 5 + col)] = s;
        }
    m_ = r;
}

void ColorMatrix::invert() { concat({-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0}); }

// Blends each channel with the pixel's luma. At -1 all three rows equal the luma weights, giving
// grey; at 0 the matrix is the identity.
void ColorMatrix::adjustSaturation(double value) {
    double sat = value + 1, inv = 1 - sat;
    double r = inv * LUMA_R, g = inv * LUMA_G, b = inv * LUMA_B;
    concat({r + sat, g, b, 0, 0, r, g + sat, b, 0, 0, r, g, b + sat, 0, 0, 0, 0, 0, 1, 0});
}

// Scales around mid-grey 128. A value of 1 gives factor 2 and offset -128, so 128 stays and 160
// becomes 192.
void ColorMatrix::adjustContrast(double value) {
    double s = value + 1, o = 128 * (1 - s);
    concat({s, 0, 0, 0, o, 0, s, 0, 0, o, 0, 0, s, 0, o, 0, 0, 0, 1, 0});
}

void ColorMatrix::adjustBrightness(double value) {
    double v = value * 255;
    concat({1, 0, 0, 0, v, 0, 1, 0, 0, v, 0, 0, 1, 0, v, 0, 0, 0, 1, 0});
}

// Value 1 is a turn of 180 degrees. Each colour row sums to 1 for any angle, so greys do not
// shift; the literal sine factors in the second row sum to zero for that reason.
void ColorMatrix::adjustHue(double value) {
    double a = value * M_PI, c = std::cos(a), s = std::sin(a);
    concat({LUMA_R + c * (1 - LUMA_R) - s * LUMA_R, LUMA_G - c * LUMA_G - s * LUMA_G, LUMA_B - c * LUMA_B + s * (1 - LUMA_B), 0, 0,
            LUMA_R - c * LUMA_R + s * 0.143, LUMA_G + c * (1 - LUMA_G) + s * 0.14, LUMA_B - c * LUMA_B - s * 0.283, 0, 0,
            LUMA_R - c * LUMA_R - s * (1 - LUMA_R), LUMA_G - c * LUMA_G + s * LUMA_G, LUMA_B + c * (1 - LUMA_B) + s * LUMA_B, 0, 0,
            0, 0, 0, 1, 0});
}

// Mixes the original, weighted 1 - amount, with the tint colour scaled by the pixel's luma. Full
// tint with 0xFF0000 turns a pixel into (luma, 0, 0).
void ColorMatrix::tint(unsigned color, double amount) {
    double r = Color::red(color) * amount, g = Color::green(color) * amount, b = Color::blue(color) * amount;
    double q = 1 - amount;
    concat({q + r * LUMA_R, r * LUMA_G, r * LUMA_B, 0, 0, g * LUMA_R, q + g * LUMA_G, g * LUMA_B, 0, 0, b * LUMA_R,
            b * LUMA_G, q + b * LUMA_B, 0, 0, 0, 0, 0, 1, 0});
}

// Does on the CPU what the shader does to a straight colour, including the clamp and the offsets
// divided by 255.
std::array<double, 4> ColorMatrix::apply(const std::array<double, 4>& c) const {
    std::array<double, 4> out{};
    for (int row = 0; row < 4; ++row) {
        double s = m_[static_cast<std::size_t>(row * 5 + 4)] / 255.0;
        for (int k = 0; k < 4; ++k) s += m_[static_cast<std::size_t>(row * 5 + k)] * c[static_cast<std::size_t>(k)];
        out[static_cast<std::size_t>(row)] = std::clamp(s, 0.0, 1.0);
    }
    return out;
}

std::shared_ptr<Program> ColorMatrixFilter::program(int) { return cachedProgram("ColorMatrixFilter", COLOR_MATRIX_FRAGMENT); }

void ColorMatrixFilter::activate(const Pass&, Program& program) {
    const auto& v = matrix_.values();
    float m[16], offset[4];
    for (int row = 0; row < 4; ++row) {
        // The stored matrix runs row by row while GLSL expects columns, so the indices are
        // swapped.
        for (int col = 0; col < 4; ++col) m[col * 4 + row] = static_cast<float>(v[static_cast<std::size_t>(row * 5 + col)]);
        offset[row] = static_cast<float>(v[static_cast<std::size_t>(row * 5 + 4)] / 255.0);
    }
    program.setMat4("u_matrix", m);
    program.setVec4("u_offset", offset);
}

// ---- BlurFilter ----

BlurFilter::BlurFilter(double bx, double by, double resolution) : blurX(bx), blurY(by) { setResolution(resolution); }

// With both radii zero there is still one pass, since the last pass is what puts the picture on
// the target.
int BlurFilter::numPasses() const { return (blurX > 0 && blurY > 0) ? 2 : 1; }

int BlurFilter::direction(int pass) const {
    if (blurX > 0 && blurY > 0) return pass == 0 ? 0 : 1;
    return blurX > 0 ? 0 : 1;
}

// The larger radius sets the room on all sides: radii 4 and 2 give 12.
double BlurFilter::extraPadding() const { return std::ceil(std::max(blurX, blurY) * BLUR_REACH); }

std::shared_ptr<Program> BlurFilter::program(int) { return cachedProgram("BlurFilter", BLUR_FRAGMENT); }

void BlurFilter::activate(const Pass& pass, Program& program) {
    int dir = direction(pass.index);
    double blur = dir == 0 ? blurX : blurY;
    // Converts the radius to texels. The minimum keeps the shader from dividing by zero.
    double sigma = std::max(1e-3, blur * pass.resolution);
    int taps = std::min(MAX_BLUR_TAPS, static_cast<int>(std::ceil(sigma * BLUR_REACH)));
    // The minimum sigma would otherwise round up to one tap; with none, the pass is a plain copy.
    if (blur <= 0) taps = 0;
    // One texel along the blur direction, measured against the whole input texture and not just
    // the picture in it.
    program.setVec2("u_step", dir == 0 ? 1.0f / float(pass.inputWidth) : 0.0f, dir == 1 ? 1.0f / float(pass.inputHeight) : 0.0f);
    program.setFloat("u_sigma", static_cast<float>(sigma));
    program.setInt("u_taps", taps);
}

// ---- GlowFilter ----

GlowFilter::GlowFilter(unsigned c, double alpha, double blur, double s)
    : BlurFilter(blur, blur), color(c), glowAlpha(alpha), strength(s) {}

std::shared_ptr<Program> GlowFilter::program(int pass) {
    // The qualified call gives the blur's own count. The virtual one includes the glow pass, which
    // would then never get its program.
    if (pass < BlurFilter::numPasses()) return BlurFilter::program(pass);
    return cachedProgram("GlowFilter", GLOW_FRAGMENT);
}

void GlowFilter::activate(const Pass& pass, Program& program) {
    if (pass.index < BlurFilter::numPasses()) {
        BlurFilter::activate(pass, program);
        return;
    }
    // Unit 0 already holds the blurred input, so the unblurred picture goes on unit 1, where the
    // shader composites it over the glow.
    pass.original->bind(1, true, false);
    program.setInt("u_original", 1);
    float c[4] = {float(Color::red(color)), float(Color::green(color)), float(Color::blue(color)), float(glowAlpha)};
    program.setVec4("u_glowColor", c);
    program.setFloat("u_strength", static_cast<float>(strength));
}

}  // namespace platform
