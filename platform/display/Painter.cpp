/*
 * Turns quads into batched GL draws. The batch methods transform and tint vertices by the state on
 * top of the stack, prepareBatch starts a new batch when texture, sampling, blending or space
 * changes, and finishMeshBatch issues the draw. Clips, masks, render targets and 3D spaces lie
 * outside that test, so their methods finish the pending batch before changing anything. Drawing
 * belongs between beginFrame and endFrame, which fill and empty the state stack. The current...
 * fields mirror what GL holds and must be reset when other code changes it.
 */
#include "platform/display/Painter.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"

namespace platform {

namespace {

// The first batch of a frame may hold this many quads before the vertex list grows.
constexpr std::size_t INITIAL_QUAD_CAPACITY = 4096;
// Fragments of a mask's shape at or below this alpha do not count as part of the mask.
constexpr float MASK_ALPHA_THRESHOLD = 0.5f / 255.0f;
// Attribute locations above the painter's own three that others may have left enabled.
constexpr GLuint FIRST_FOREIGN_ATTRIBUTE = 3;
// OpenGL ES 3.0 guarantees 16 attribute locations, so 15 is the highest one that exists on each
// device.
constexpr GLuint LAST_FOREIGN_ATTRIBUTE = 15;
// Size of the vertex ring buffer: a few frames of a busy scene.
constexpr std::size_t VERTEX_RING_BYTES = 4 << 20;

// GLSL ES 3.00 wants the version directive on the very first line, so the raw string starts with
// it directly. The attribute locations are fixed here to match the indices given to
// glVertexAttribPointer.
const char* VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texCoords;
layout(location = 2) in vec4 a_color;
uniform mat4 u_mvp;
out vec2 v_texCoords;
out vec4 v_color;
void main() {
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    v_texCoords = a_texCoords;
    v_color = a_color;
}
)";

// A discarded fragment leaves the stencil untouched as well as the colour. This is what keeps the
// transparent pixels of a textured mask out of the mask.
const char* TEXTURED_FRAGMENT = R"(#version 300 es
precision highp float;
in vec2 v_texCoords;
in vec4 v_color;
uniform sampler2D u_texture;
uniform float u_alphaTest;
out vec4 fragColor;
void main() {
    vec4 c = texture(u_texture, v_texCoords) * v_color;
    if (c.a <= u_alphaTest) discard;
    fragColor = c;
}
)";

const char* COLORED_FRAGMENT = R"(#version 300 es
precision highp float;
in vec2 v_texCoords;
in vec4 v_color;
uniform float u_alphaTest;
out vec4 fragColor;
void main() {
    if (v_color.a <= u_alphaTest) discard;
    fragColor = v_color;
}
)";

// Gives premultiplied colour with red in the lowest byte, which lies in memory as R, G, B, A on a
// little-endian machine. 0xFF8000 at alpha 0.5 becomes alpha 0x80, red 0x80, green 0x40, blue 0,
// so 0x80004080.
inline std::uint32_t pack(unsigned rgb, double alpha) {
    if (alpha >= 1.0) return 0xFF000000u | ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    if (alpha <= 0.0) return 0;
    double a255 = alpha * 255.0;
    auto ch = [&](unsigned c) { return static_cast<std::uint32_t>(c * alpha + 0.5); };
    return (static_cast<std::uint32_t>(a255 + 0.5) << 24) | ch((rgb >> 16) & 0xFF) | (ch((rgb >> 8) & 0xFF) << 8) |
           (ch(rgb & 0xFF) << 16);
}

using Mat4 = std::array<float, 16>;

// Matrices are stored column by column, as GL expects: element (row, c) is at c * 4 + row. The
// product applies b first and then a.
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[static_cast<std::size_t>(k * 4 + row)] * b[static_cast<std::size_t>(c * 4 + k)];
            r[static_cast<std::size_t>(c * 4 + row)] = s;
        }
    return r;
}

// Places the 2D transform in the x and y columns and the translation in the fourth; z passes
// through unchanged.
Mat4 fromMatrix(const Matrix& m) {
    return {float(m.a), float(m.b), 0, 0, float(m.c), float(m.d), 0, 0, 0, 0, 1, 0, float(m.tx), float(m.ty), 0, 1};
}

}  // namespace

Painter::Painter(GpuContext& context)
    : context_(context), vertexBuffer_(GpuBuffer::Kind::Vertex), indexBuffer_(GpuBuffer::Kind::Index),
      rectBuffer_(GpuBuffer::Kind::Vertex) {
    vertices_.reserve(INITIAL_QUAD_CAPACITY * 4);
}

Painter::~Painter() = default;

Painter& Painter::forContext(GpuContext& context) {
    // The slot is taken by reference, so the painter made on first use is stored in the context
    // and found again by later calls. The static_cast relies on this key holding nothing but a
    // Painter.
    auto& slot = context.sharedObject("platform.Painter");
    if (!slot) slot = std::make_shared<Painter>(context);
    return *static_cast<Painter*>(slot.get());
}

const char* Painter::standardVertexShader() { return VERTEX_SHADER; }

std::shared_ptr<Program> Painter::standardProgram(bool textured) {
    auto& cached = textured ? textured_ : colored_;
    if (!cached)
        cached = programs().getOrCreate(textured ? "Painter.textured" : "Painter.colored", [textured] {
            return std::make_shared<Program>(VERTEX_SHADER, textured ? TEXTURED_FRAGMENT : COLORED_FRAGMENT,
                                             textured ? "Painter.textured" : "Painter.colored");
        });
    return cached;
}

std::array<float, 16> Painter::projection(const Target& t) const {
    // Maps pixels to clip space. On a back buffer of 200 by 100, (0, 0) goes to (-1, 1) and (200,
    // 100) to (1, -1); in a render target y = 0 goes to -1 instead.
    float w = float(t.width), h = float(t.height);
    // y grows downwards; in a render target row 0 is y 0, so that its texture reads upright.
    float sy = t.target ? 2.0f / h : -2.0f / h;
    float ty = t.target ? -1.0f : 1.0f;
    return {2.0f / w, 0, 0, 0, 0, sy, 0, 0, 0, 0, -1, 0, -1, ty, 0, 1};
}

const Painter::Space& Painter::space(int id) const {
    // Searched from the newest, where the space in use normally lies. The fallback needs at least
    // one space, which beginFrame supplies.
    for (auto it = spaces_.rbegin(); it != spaces_.rend(); ++it)
        if (it->id == id) return *it;
    return spaces_.back();
}

void Painter::invalidateCaches() {
    // A filter or an object of its own may have left extra vertex arrays enabled; the painter's
    // draws read more vertices than those arrays hold.
    if (drawsOnGpu())
        for (GLuint loc = FIRST_FOREIGN_ATTRIBUTE; loc <= LAST_FOREIGN_ATTRIBUTE; ++loc) glDisableVertexAttribArray(loc);
    // Values that no real request equals, so the next draw sets each one again. The alpha test
    // uses -2 because -1 is a threshold that ordinary draws really set.
    currentProgram_ = 0;
    currentTexture_ = nullptr;
    currentSampling_ = -1;
    currentBlendSource_ = currentBlendDestination_ = -1;
    currentSpaceUniform_ = -1;
    currentAlphaTest_ = -2;
}

void Painter::beginSigning() {
    // Signing can start only outside a frame, since the signature has to cover the frame from
    // beginFrame on.
    signing_ = !active();
    signable_ = signing_;
    // FNV-1a, 64 bits.
    signature_ = 14695981039346656037ull;
}

std::optional<std::uint64_t> Painter::endSigning() {
    // Read before signing_ is cleared. An empty result means that this drawing cannot be compared
    // by signature.
    const bool whole = signing_ && signable_;
    signing_ = false;
    if (!whole) return std::nullopt;
    // Pictures drawn into or uploaded since: the same geometry may show other pixels.
    const std::uint64_t revision = GpuTexture::contentRevision();
    sign(&revision, sizeof revision);
    return signature_;
}

// Continues the running hash, so the order of calls counts as well as the bytes. Some callers pass
// pointer values, which makes signatures comparable only within one run of the process.
void Painter::sign(const void* bytes, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        signature_ ^= b[i];
        signature_ *= 1099511628211ull;
    }
}

int Painter::drawRangeStep(const DisplayObject& child) {
    // The end is tested before the start, so a range whose two ends are the same child is empty.
    if (&child == rangeUntil_) {
        rangeEnded_ = true;
        return 0;
    }
    // A null start means that it was passed earlier or never set, so the child lies in the range.
    if (!rangeFrom_) return 1;
    if (&child == rangeFrom_) {
        rangeFrom_ = nullptr;  // reached: everything after it is drawn
        return 1;
    }
    const auto* container = dynamic_cast<const DisplayObjectContainer*>(&child);
    // 2 singles out a container that holds the start, which is still ahead, from 1 for a child in
    // the range and 0 for one before it.
    return container && container->contains(rangeFrom_) ? 2 : 0;
}

void Painter::beginFrame(int viewportX, int viewportY, int width, int height) {
    vertices_.clear();
    states_.clear();
    targets_.clear();
    spaces_.clear();
    Target t;
    t.x = viewportX;
    t.y = viewportY;
    // At least one pixel, because projection() divides by the width and height.
    t.width = std::max(1, width);
    t.height = std::max(1, height);
    targets_.push_back(t);
    // Ids go on counting and are not reused after a pop, so a batch key or the cached uniform
    // cannot mistake a new space for an old one.
    spaces_.push_back(Space{nextSpaceId_++, projection(t)});
    State s;
    s.blendMode = BlendMode::get(BlendMode::NORMAL);
    s.spaceId = spaces_.back().id;
    states_.push_back(s);
    batchKey_ = BatchKey();
    invalidateCaches();
    // The same drawing into another place or size is another picture.
    if (signing_) {
        const int place[4] = {t.x, t.y, t.width, t.height};
        sign(place, sizeof place);
    }
    if (!drawsOnGpu()) return;
    // Attribute settings are stored in the bound vertex array object; with 0 bound, the painter's
    // go to the default one and leave those of others alone.
    glBindVertexArray(0);
    for (GLuint loc = FIRST_FOREIGN_ATTRIBUTE; loc <= LAST_FOREIGN_ATTRIBUTE; ++loc) glDisableVertexAttribArray(loc);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applyTarget();
}

void Painter::endFrame() {
    // Drawn while its target and space still exist. The loop after it closes render targets that
    // were left open.
    finishMeshBatch();
    while (targets_.size() > 1) popRenderTarget();
    states_.clear();
    if (!drawsOnGpu()) return;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    for (int loc = 0; loc < 3; ++loc) glDisableVertexAttribArray(static_cast<GLuint>(loc));
}

void Painter::pushState() { states_.push_back(states_.back()); }

void Painter::popState() {
    // The bottom state stays, so states_.back() remains valid after an unmatched pop.
    if (states_.size() > 1) states_.pop_back();
}

void Painter::pushChildState(const DisplayObject& child) {
    states_.push_back(states_.back());
    // Taken after the push, which may move the vector's storage.
    State& s = states_.back();
    // prepend makes the child's own matrix act first and the parent's second. Alpha multiplies
    // down the tree, so 0.5 inside 0.5 gives 0.25, and a child without a blend mode object keeps
    // the inherited mode.
    s.modelview.prepend(child.transformationMatrix());
    s.alpha *= child.alpha();
    if (const BlendMode* m = child.blendModeObject()) s.blendMode = m;
}

// Makes sure that the given number of quads can be appended to the current batch. False means that
// the texture has no usable root, and the callers then draw nothing.
bool Painter::prepareBatch(Texture* texture, bool smoothing, int quads) {
    BatchKey key;
    if (texture) {
        ConcreteTexture* root = texture->root();
        if (!root || root->disposed()) return false;
        key.texture = root->gpu();
        key.smoothing = smoothing;
        key.repeat = root->options().repeat;
    }
    const State& s = states_.back();
    key.blend = s.blendMode;
    key.spaceId = s.spaceId;
    // The count is limited because the indices are 16-bit: at four vertices a quad they reach
    // 65536 vertices, or 16384 quads.
    if (!(key == batchKey_) || static_cast<int>(vertices_.size() / 4) + quads > MAX_QUADS_PER_BATCH) {
        // Must come before the key changes, as the draw reads batchKey_ for the quads already
        // collected.
        finishMeshBatch();
        batchKey_ = key;
    }
    return true;
}

void Painter::batchQuad(const Point* pos, const Point* uv, const unsigned* colors, const double* alphas,
                        Texture* texture, bool smoothing) {
    if (!prepareBatch(texture, smoothing, 1)) return;
    const State& s = states_.back();
    const Matrix& m = s.modelview;
    // Read after prepareBatch, which may have drawn and emptied the list.
    std::size_t base = vertices_.size();
    vertices_.resize(base + 4);
    Vertex* v = &vertices_[base];
    for (int i = 0; i < 4; ++i) {
        const Point& p = pos[i];
        // Transforming here rather than in the shader lets quads with different matrices share one
        // draw call.
        v[i].x = static_cast<float>(m.a * p.x + m.c * p.y + m.tx);
        v[i].y = static_cast<float>(m.b * p.x + m.d * p.y + m.ty);
        v[i].u = static_cast<float>(uv[i].x);
        v[i].v = static_cast<float>(uv[i].y);
        v[i].rgba = pack(colors[i], alphas[i] * s.alpha);
    }
}

void Painter::batchVertices(const Vertex* vertices, int quadCount, Texture* texture, bool smoothing) {
    while (quadCount > 0) {
        // A long mesh is cut into pieces that each fit a batch, with the state and output pointer
        // fetched anew for each piece.
        int n = std::min(quadCount, MAX_QUADS_PER_BATCH);
        if (!prepareBatch(texture, smoothing, n)) return;
        const State& s = states_.back();
        const Matrix& m = s.modelview;
        std::size_t base = vertices_.size();
        vertices_.resize(base + static_cast<std::size_t>(n) * 4);
        Vertex* out = &vertices_[base];
        // Alpha in steps of 1/256, so that the shift by 8 below divides exactly and 256 means
        // unchanged. Alpha 0.5 gives 128, and a channel of 255 becomes 255 * 128 >> 8 = 127.
        std::uint32_t alpha = static_cast<std::uint32_t>(std::clamp(s.alpha, 0.0, 1.0) * 256.0 + 0.5);
        for (int i = 0; i < n * 4; ++i) {
            const Vertex& in = vertices[i];
            out[i].x = static_cast<float>(m.a * in.x + m.c * in.y + m.tx);
            out[i].y = static_cast<float>(m.b * in.x + m.d * in.y + m.ty);
            out[i].u = in.u;
            out[i].v = in.v;
            if (alpha >= 256) {
                out[i].rgba = in.rgba;
            } else {
                std::uint32_t c = in.rgba, r = 0;
                // The alpha byte and the colour bytes are scaled alike, which keeps premultiplied
                // colours premultiplied.
                for (int k = 0; k < 32; k += 8) r |= ((((c >> k) & 0xFF) * alpha) >> 8) << k;
                out[i].rgba = r;
            }
        }
        vertices += n * 4;
        quadCount -= n;
    }
}

void Painter::useProgram(Program& program) {
    unsigned id = program.id();
    if (id == currentProgram_) return;
    glUseProgram(id);
    currentProgram_ = id;
    ++stats_.programChanges;
    // Uniform values belong to a program, so what was last set on the previous one says nothing
    // about this one.
    currentSpaceUniform_ = -1;
    currentAlphaTest_ = -2;
}

void Painter::bindTexture(GpuTexture* texture, bool smoothing, bool repeat) {
    // Two bits give 0 to 3, so the reset value -1 never matches. A change of sampling alone binds
    // again but is not counted as a texture change.
    int sampling = (smoothing ? 1 : 0) | (repeat ? 2 : 0);
    if (texture == currentTexture_ && sampling == currentSampling_) return;
    if (texture != currentTexture_) ++stats_.textureChanges;
    texture->bind(0, smoothing, repeat);
    currentTexture_ = texture;
    currentSampling_ = sampling;
}

void Painter::setBlendFactors(BlendFactor s, BlendFactor d) {
    if (static_cast<int>(s) == currentBlendSource_ && static_cast<int>(d) == currentBlendDestination_) return;
    glBlendFunc(toGl(s), toGl(d));
    currentBlendSource_ = static_cast<int>(s);
    currentBlendDestination_ = static_cast<int>(d);
    ++stats_.blendChanges;
}

void Painter::applyBlendMode(const BlendMode* mode) {
    // Without a given mode the current state's mode applies, or NORMAL outside a frame.
    if (!mode) mode = states_.empty() ? BlendMode::get(BlendMode::NORMAL) : states_.back().blendMode;
    setBlendFactors(mode->sourceFactor(), mode->destinationFactor());
}

void Painter::ensureIndices(int quads) {
    if (quads <= indexQuads_ && !indexBuffer_.lost()) return;
    // At least doubles the buffer, so a growing scene does not upload for each new size. The
    // contents depend only on the quad's number, hence no upload while the buffer is large enough
    // and not lost.
    int n = std::min(MAX_QUADS_PER_BATCH, std::max({quads, indexQuads_ * 2, 256}));
    std::vector<std::uint16_t> idx(static_cast<std::size_t>(n) * 6);
    for (int q = 0; q < n; ++q) {
        auto b = static_cast<std::uint16_t>(q * 4);
        std::uint16_t* o = &idx[static_cast<std::size_t>(q) * 6];
        // Corners come as top left, top right, bottom left, bottom right, and the two triangles
        // share the diagonal between the middle two. Quad 2 starts at vertex 8 and gives 8, 9, 10
        // and 9, 11, 10.
        o[0] = b;
        o[1] = static_cast<std::uint16_t>(b + 1);
        o[2] = static_cast<std::uint16_t>(b + 2);
        o[3] = static_cast<std::uint16_t>(b + 1);
        o[4] = static_cast<std::uint16_t>(b + 3);
        o[5] = static_cast<std::uint16_t>(b + 2);
    }
    indexBuffer_.upload(idx.data(), idx.size() * sizeof(std::uint16_t));
    indexQuads_ = n;
}

void Painter::finishMeshBatch() {
    if (vertices_.empty()) return;
    int quads = static_cast<int>(vertices_.size() / 4);
    // Done before the early return below, so a frame can be signed without being drawn. What goes
    // in is what the draw depends on: texture, sampling, blending, matrix, mask mode and vertices.
    if (signing_) {
        const bool masking = maskDrawing_ > 0;
        const BatchKey& k = batchKey_;
        sign(&k.texture, sizeof k.texture);
        sign(&k.smoothing, sizeof k.smoothing);
        sign(&k.repeat, sizeof k.repeat);
        sign(&k.blend, sizeof k.blend);
        sign(space(k.spaceId).mvp.data(), sizeof(float) * 16);
        sign(&masking, sizeof masking);
        sign(vertices_.data(), vertices_.size() * sizeof(Vertex));
    }
    // The list is emptied here too, otherwise the quads would turn up in the next batch. No GL
    // call is made on this path.
    if (dryRun_ || !drawsOnGpu()) {
        if (dryRun_) {
            ++stats_.drawCalls;
            stats_.quads += quads;
        }
        vertices_.clear();
        return;
    }
    Program& program = *standardProgram(batchKey_.texture != nullptr);
    useProgram(program);
    if (currentSpaceUniform_ != batchKey_.spaceId) {
        program.setMat4("u_mvp", space(batchKey_.spaceId).mvp.data());
        currentSpaceUniform_ = batchKey_.spaceId;
    }
    // -1 lies below any alpha, so ordinary draws discard nothing, not even fully transparent
    // fragments.
    float alphaTest = maskDrawing_ > 0 ? MASK_ALPHA_THRESHOLD : -1.0f;
    if (alphaTest != currentAlphaTest_) {
        program.setFloat("u_alphaTest", alphaTest);
        currentAlphaTest_ = alphaTest;
    }
    if (batchKey_.texture) {
        bindTexture(batchKey_.texture, batchKey_.smoothing, batchKey_.repeat);
    }
    const BlendMode* blend = batchKey_.blend ? batchKey_.blend : BlendMode::get(BlendMode::NORMAL);
    setBlendFactors(blend->sourceFactor(), blend->destinationFactor());
    ensureIndices(quads);
    std::size_t bytes = vertices_.size() * sizeof(Vertex);
    // Writes are unsynchronized, so they must not touch bytes the GPU may still be reading. The
    // offset therefore only moves forward, and when a batch does not fit, orphaning provides fresh
    // storage and the offset restarts at 0. A batch larger than the ring gets a buffer of its own
    // size.
    if (vertexBuffer_.lost() || ringOffset_ + bytes > vertexBuffer_.size()) {
        vertexBuffer_.orphan(std::max(VERTEX_RING_BYTES, bytes));
        ringOffset_ = 0;
    }
    vertexBuffer_.writeUnsynchronized(ringOffset_, vertices_.data(), bytes);
    auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // With a vertex buffer bound, GL takes the pointer argument as a byte offset into it. The
    // offsets 0, 8 and 16 must follow the layout of Vertex: position, texture coordinates, colour.
    auto at = [&](std::size_t field) { return reinterpret_cast<void*>(ringOffset_ + field); };
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(8));
    // GL_TRUE scales the bytes to 0 to 1 before the shader sees them.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(16));
    // Moved only after the attribute pointers are set, since the lambda reads ringOffset_ at the
    // time of each call.
    ringOffset_ += bytes;
    indexBuffer_.bind();
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
    stats_.quads += quads;
    vertices_.clear();
}

std::array<float, 16> Painter::mvpMatrix() const {
    const State& s = states_.back();
    // Includes the modelview, for vertices still in local coordinates. Batched vertices are
    // already transformed and use the space's matrix alone.
    return multiply(space(s.spaceId).mvp, fromMatrix(s.modelview));
}

void Painter::applyTarget() {
    const Target& t = targets_.back();
    if (t.target) {
        t.target->bind();
        // A target's texture is made on its first bind, and making a texture binds it: the
        // texture the painter last bound is no longer the one GL samples.
        currentTexture_ = nullptr;
        currentSampling_ = -1;
    } else {
        RenderTarget::bindBackBuffer();
    }
    // GL counts window rows from the bottom, so the back buffer's y is flipped: with height 600, a
    // viewport at y = 100 of height 200 starts at 600 - 100 - 200 = 300.
    if (t.target)
        glViewport(0, 0, t.width, t.height);
    else
        glViewport(t.x, context_.backBufferHeight() - t.y - t.height, t.width, t.height);
    // Each target has its own clip stack and stencil depth, so returning to an outer target must
    // put both back into GL.
    applyScissor();
    applyStencil();
}

void Painter::applyScissor() {
    const Target& t = targets_.back();
    if (t.clipStack.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rectangle& r = t.clipStack.back();
    // The edges are rounded, not the size, so two clips that share an edge also share the pixel
    // boundary. An extent from 0.4 to 10.6 becomes 0 to 11, a width of 11.
    int x0 = static_cast<int>(std::floor(r.x + 0.5)), y0 = static_cast<int>(std::floor(r.y + 0.5));
    int x1 = static_cast<int>(std::floor(r.right() + 0.5)), y1 = static_cast<int>(std::floor(r.bottom() + 0.5));
    // glScissor rejects negative sizes; zero clips everything away.
    int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
    glEnable(GL_SCISSOR_TEST);
    if (t.target)
        glScissor(x0, y0, w, h);
    else
        glScissor(t.x + x0, context_.backBufferHeight() - (t.y + y0 + h), w, h);
}

void Painter::applyStencil() {
    const Target& t = targets_.back();
    if (t.stencilDepth == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // A pixel's stencil value counts the masks that cover it, so drawing passes only where it
    // equals the current depth.
    glStencilFunc(GL_EQUAL, t.stencilDepth, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void Painter::pushClipRect(const Rectangle& localRect) {
    // Quads collected so far belong under the old clip.
    finishMeshBatch();
    Target& t = targets_.back();
    // A scissor cannot be turned, so a rotated rectangle clips to its bounds. The intersection
    // with the outer clip means that nesting can narrow the area but not widen it.
    Rectangle r = states_.back().modelview.transformRect(localRect);
    Rectangle outer = t.clipStack.empty() ? Rectangle(0, 0, t.width, t.height) : t.clipStack.back();
    t.clipStack.push_back(r.intersection(outer));
    if (signing_) sign(&t.clipStack.back(), sizeof(Rectangle));
    if (drawsOnGpu()) applyScissor();
}

void Painter::popClipRect() {
    finishMeshBatch();
    Target& t = targets_.back();
    if (!t.clipStack.empty()) t.clipStack.pop_back();
    // Marks the place of the pop, so the same quads drawn inside and outside a clip sign
    // differently.
    if (signing_) sign("pop", 3);
    if (drawsOnGpu()) applyScissor();
}

bool Painter::clippedAway() const {
    const Target& t = targets_.back();
    return !t.clipStack.empty() && t.clipStack.back().isEmpty();
}

void Painter::renderMaskShape(DisplayObject& mask, DisplayObject& maskee) {
    pushState();
    // With both on a stage, the matrix leads from the mask's space to the maskee's. Otherwise the
    // mask's own matrix is read as relative to the maskee.
    Matrix m = mask.stage() && maskee.stage() ? mask.getTransformationMatrix(&maskee) : mask.transformationMatrix();
    states_.back().modelview.prepend(m);
    // The mask's shape must not depend on how transparent the maskee or its parents are.
    states_.back().alpha = 1;
    states_.back().blendMode = BlendMode::get(BlendMode::NORMAL);
    ++maskDrawing_;
    mask.render(*this);
    // Flushed while maskDrawing_ is still raised, because finishMeshBatch picks the alpha
    // threshold from it.
    finishMeshBatch();
    --maskDrawing_;
    popState();
}

void Painter::drawMask(DisplayObject& mask, DisplayObject& maskee) {
    finishMeshBatch();
    if (signing_) markUnsigned();
    if (!drawsOnGpu()) return;
    Target& t = targets_.back();
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // Raises the stencil by one where the shape falls inside the masks already in force. From
    // depth 0, covered pixels go to 1; a second overlapping quad no longer finds 0 there, so
    // overlaps count once.
    glStencilFunc(GL_EQUAL, t.stencilDepth, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    // The mask's shape goes into the stencil only and must not show on screen.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    renderMaskShape(mask, maskee);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ++t.stencilDepth;
    // Inverted masks test for the value before the increment: after the first mask that is 0, the
    // pixels outside the shape.
    glStencilFunc(GL_EQUAL, maskee.maskInverted() ? t.stencilDepth - 1 : t.stencilDepth, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void Painter::eraseMask(DisplayObject& mask, DisplayObject& maskee) {
    finishMeshBatch();
    if (!drawsOnGpu()) return;
    Target& t = targets_.back();
    // Undoes drawMask by drawing the same shape again, so the mask must not have moved in between.
    // Lowered pixels no longer equal the depth and cannot be lowered twice.
    glStencilFunc(GL_EQUAL, t.stencilDepth, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    renderMaskShape(mask, maskee);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    --t.stencilDepth;
    // Brings back the test of the enclosing mask, or turns testing off at depth 0.
    applyStencil();
}

void Painter::pushRenderTarget(RenderTarget& target, bool clear, unsigned clearColor, double clearAlpha) {
    if (!active()) throw Error::named("GpuError", "[Painter] pushRenderTarget outside a frame");
    finishMeshBatch();
    Target t;
    t.target = &target;
    t.width = target.width();
    t.height = target.height();
    targets_.push_back(t);
    spaces_.push_back(Space{nextSpaceId_++, projection(t)});
    State s;
    s.blendMode = BlendMode::get(BlendMode::NORMAL);
    s.spaceId = spaces_.back().id;
    // A fresh state, so the caller's matrix and alpha do not carry into the target.
    states_.push_back(s);
    ++stats_.renderTargetChanges;
    if (signing_) markUnsigned();
    if (!drawsOnGpu()) return;
    applyTarget();
    if (clear) {
        float a = static_cast<float>(clearAlpha);
        // Premultiplied like the vertex colours: 0xFF0000 at alpha 0.5 clears to (0.5, 0, 0, 0.5).
        glClearColor(float(Color::red(clearColor)) * a, float(Color::green(clearColor)) * a,
                     float(Color::blue(clearColor)) * a, a);
        glClearStencil(0);
        // glClear obeys the stencil write mask, so all eight bits must be open first.
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
}

void Painter::popRenderTarget() {
    // The frame's own target stays until the next beginFrame.
    if (targets_.size() < 2) return;
    // The pending quads were meant for the inner target, so they are drawn before it is popped.
    finishMeshBatch();
    targets_.pop_back();
    spaces_.pop_back();
    popState();
    ++stats_.renderTargetChanges;
    if (drawsOnGpu()) applyTarget();
}

void Painter::push3DSpace(const std::array<float, 16>& local3D, double focalLength) {
    finishMeshBatch();
    const Target& t = targets_.back();
    float f = static_cast<float>(focalLength);
    float cx = float(t.width) / 2, cy = float(t.height) / 2;
    // Divides by w = 1 + z / f, which pulls points towards the target's centre as z grows. With f
    // = 500, a point 100 to the right of the centre at z = 500 ends up 50 to the right. The focal
    // length must not be zero.
    Mat4 perspective = {1, 0, 0, 0, 0, 1, 0, 0, cx / f, cy / f, 0, 1 / f, 0, 0, 0, 1};
    const State& s = states_.back();
    // Read from the right: the object's 3D matrix, the 2D modelview, the perspective, then the
    // enclosing space.
    Mat4 mvp = multiply(multiply(multiply(space(s.spaceId).mvp, perspective), fromMatrix(s.modelview)), local3D);
    spaces_.push_back(Space{nextSpaceId_++, mvp});
    pushState();
    // The modelview is already part of the new space's matrix and would otherwise apply twice.
    states_.back().modelview.identity();
    states_.back().spaceId = spaces_.back().id;
}

void Painter::pop3DSpace() {
    // The batch looks its space up by id when drawn, so it has to go out before the space is
    // removed.
    finishMeshBatch();
    if (spaces_.size() > 1) spaces_.pop_back();
    popState();
}

void Painter::drawTexturedRect(const Rectangle& rect, const Rectangle& uv, Program& program,
                               const std::function<void(Program&)>& setup) {
    finishMeshBatch();
    if (signing_) markUnsigned();
    if (!drawsOnGpu()) return;
    useProgram(program);
    program.setMat4("u_mvp", mvpMatrix().data());
    // The uniform now holds a matrix that includes the modelview, so a later batch with this
    // program must upload its own.
    currentSpaceUniform_ = -1;
    applyBlendMode();
    // Called with the program in use, so setup can set uniforms; it also has to bind the texture,
    // as nothing here does.
    if (setup) setup(program);
    // setup may have selected another texture unit or bound other textures. Unit 0 is selected
    // again for later binds, and the remembered texture is dropped.
    glActiveTexture(GL_TEXTURE0);
    currentTexture_ = nullptr;
    std::uint32_t white = pack(0xFFFFFF, states_.back().alpha);
    Vertex v[4] = {{float(rect.x), float(rect.y), float(uv.x), float(uv.y), white},
                   {float(rect.right()), float(rect.y), float(uv.right()), float(uv.y), white},
                   {float(rect.x), float(rect.bottom()), float(uv.x), float(uv.bottom()), white},
                   {float(rect.right()), float(rect.bottom()), float(uv.right()), float(uv.bottom()), white}};
    rectBuffer_.upload(v, sizeof v);
    auto stride = static_cast<GLsizei>(sizeof(Vertex));
    for (GLuint loc = 0; loc < 3; ++loc) glEnableVertexAttribArray(loc);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
    ensureIndices(1);
    indexBuffer_.bind();
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    countDrawCall(1);
    // Arrays that setup enabled above the painter's three would otherwise be read by later, larger
    // draws.
    for (GLuint loc = FIRST_FOREIGN_ATTRIBUTE; loc <= LAST_FOREIGN_ATTRIBUTE; ++loc) glDisableVertexAttribArray(loc);
}

}  // namespace platform
