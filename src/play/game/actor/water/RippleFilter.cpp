#include "game/actor/water/RippleFilter.h"

#include "platform/gpu/GpuContext.h"

namespace rabbit {

namespace {

// Slots not in use: a negative inverse half width keeps them out of the sums.
constexpr float UNUSED_PIT[4] = {0, 0, -1, -1};

// One cell per texel, read exactly (texelFetch: the nearest cell, clamped to the field's edge):
// the source cell and its four neighbours. Only the slots that hold a pit are summed: the
// counts are the same for every cell, so the loops cost no divergence, and a step without pits
// (most of them) sums none.
const char* RIPPLE_FRAGMENT = R"(#version 300 es
precision highp float;
precision highp int;
in vec2 v_texCoords;
uniform sampler2D u_texture;
uniform vec2 u_cell;
uniform vec2 u_uvScale;
uniform vec2 u_shift;
uniform vec4 u_force;
uniform vec4 u_height;
uniform vec4 u_slope;
uniform vec4 u_const;
uniform vec4 u_pits[17];
uniform int u_drops;
uniform int u_dips;
out vec4 fragColor;

float pit(vec4 slot, vec2 p) {
    vec2 d = (p - slot.xy) * slot.zw;
    return (min(dot(d, d), u_const.z) - u_const.z) * float(slot.z > u_const.x);
}

void main() {
    float A = u_const.y;
    vec2 p = v_texCoords / u_uvScale;
    vec2 q = p + u_shift;
    // The field's cells within the input (all of it when the buffer is read as it is).
    vec2 cells = u_uvScale / u_cell;
    ivec2 last = ivec2(cells + 0.5) - 1;
    ivec2 at = clamp(ivec2(floor(q * cells)), ivec2(0), last);
    vec4 c = texelFetch(u_texture, at, 0);
    float l = texelFetch(u_texture, clamp(at - ivec2(1, 0), ivec2(0), last), 0).r;
    float r = texelFetch(u_texture, clamp(at + ivec2(1, 0), ivec2(0), last), 0).r;
    float a = texelFetch(u_texture, clamp(at - ivec2(0, 1), ivec2(0), last), 0).r;
    float b = texelFetch(u_texture, clamp(at + ivec2(0, 1), ivec2(0), last), 0).r;
    float h = c.r - A;
    float w = c.g - A;
    float drops = 0.0;
    for (int i = 0; i < u_drops; ++i) drops += pit(u_pits[i], p);
    float dips = 0.0;
    for (int i = 0; i < u_dips; ++i) dips += pit(u_pits[2 + i], p);
    w += u_force.x * ((l - c.r) + (r - c.r)) + u_force.y * ((a - c.r) + (b - c.r));
    w -= u_force.z * h;
    h += u_height.x * w;
    h -= min(max(h, u_const.x), u_height.y);
    h -= u_height.w * float(drops < u_const.x);
    h += u_slope.x * dips;
    h = clamp(h, u_const.w, A);
    w = clamp(w, u_const.w, A);
    h *= u_force.w;
    float s = u_slope.y * (abs(l - c.r) + abs(r - c.r)) + u_slope.z * (abs(a - c.r) + abs(b - c.r));
    float inside = float(q.x > u_const.x && q.x < u_const.z && q.y > u_const.x && q.y < u_const.z);
    fragColor = vec4(h * inside + A, w * inside + A, s * inside, c.a * inside);
}
)";

}  // namespace

RippleFilter::RippleFilter(double aspectRatio, double cellRatio) : aspectRatio_(aspectRatio), cellRatio_(cellRatio) {
    setTextureSmoothing(false);
    // The field's buffer is the step's input as it is: no copy of it per step.
    setReadsTextureDirectly(true);
    update();
    if (platform::GpuContext::current() && platform::GpuContext::current()->available()) makeProgram();
}

void RippleFilter::update() {
    dropCount_ = 0;
    dipCount_ = 0;
    scrollX_ = 0;
    scrollY_ = 0;
}

void RippleFilter::addPit(int slot, double x, double y, double width, double height) {
    pits_[static_cast<std::size_t>(slot)] = Pit{x, y, width / 2, height / 2};
}

void RippleFilter::addDrop(double x, double y, double width, double height) {
    if (dropCount_ >= DROP_MAX) return;
    addPit(dropCount_++, x, y, width, height);
}

void RippleFilter::addDip(double x, double y, double width, double height) {
    if (dipCount_ >= DIP_MAX) return;
    addPit(DROP_MAX + dipCount_++, x, y, width, height);
}

void RippleFilter::scroll(double dx, double dy) {
    scrollX_ += dx;
    scrollY_ += dy;
}

void RippleFilter::makeProgram() {
    program_ = cachedProgram(PROGRAM_NAME, RIPPLE_FRAGMENT);
    programGeneration_ = platform::GpuContext::current()->generation();
}

std::shared_ptr<platform::Program> RippleFilter::program(int) {
    // A new context has a new cache: take (or build) the shared program again.
    if (!program_ || programGeneration_ != platform::GpuContext::current()->generation()) makeProgram();
    return program_;
}

void RippleFilter::activate(const Pass& pass, platform::Program& p) {
    const auto f = [](double v) { return static_cast<float>(v); };
    p.setVec2("u_cell", 1.0f / float(pass.inputWidth), 1.0f / float(pass.inputHeight));
    p.setVec2("u_uvScale", f(pass.uv.width), f(pass.uv.height));
    p.setVec2("u_shift", f(scrollX_), f(scrollY_));
    const float force[4] = {f(kx()), f(ky()), f(FORCE_FACTOR_ALTITUDE), f(ALTITUDE_ATTENUATE)};
    const float height[4] = {f(VELOCITY_FACTOR), f(ALTITUDE_MIN), f(1 / ALTITUDE_MIN), f(DROP_DEPTH)};
    const float slope[4] = {f(DIP_DEPTH), f(INCLINATION_SCALE_X), f(INCLINATION_SCALE_Y), 0};
    const float constants[4] = {0, f(BIAS), 1, f(-BIAS)};
    p.setVec4("u_force", force);
    p.setVec4("u_height", height);
    p.setVec4("u_slope", slope);
    p.setVec4("u_const", constants);
    float pits[PIT_MAX * 4];
    for (int slot = 0; slot < PIT_MAX; ++slot) {
        const Pit& pit = pits_[static_cast<std::size_t>(slot)];
        // An ellipse without size covers no cell.
        const bool used = (slot < dropCount_ || (slot >= DROP_MAX && slot < DROP_MAX + dipCount_)) &&
                          pit.halfWidth > 0 && pit.halfHeight > 0;
        const float held[4] = {f(pit.x), f(pit.y), f(1 / pit.halfWidth), f(1 / pit.halfHeight)};
        for (int k = 0; k < 4; ++k) pits[slot * 4 + k] = used ? held[k] : UNUSED_PIT[k];
    }
    p.setVec4Array("u_pits", pits, PIT_MAX);
    p.setInt("u_drops", dropCount_);
    p.setInt("u_dips", dipCount_);
}

}  // namespace rabbit
