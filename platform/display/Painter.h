// Painter: draws display trees on the GPU context. It batches consecutive quads that share a
// texture (with its sampling), a blend mode, a program and a transform space into one draw call,
// changes GL state only when it has to, and counts what a frame cost (FrameStats).
//
// One painter serves every tree and render texture of a context (forContext). Objects that draw
// with GPU data of their own call finishMeshBatch(), then use mvpMatrix(), applyBlendMode() and
// countDrawCall() around their own draw calls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/BlendMode.h"
#include "platform/display/Geometry.h"
#include "platform/gpu/GpuBuffer.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuTexture.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/ProgramCache.h"
#include "platform/gpu/RenderTarget.h"

namespace platform {

class DisplayObject;
class Texture;

// What drawing cost since the last reset (a tree resets it at the start of each render).
struct FrameStats {
    int drawCalls = 0;
    int quads = 0;
    int programChanges = 0;
    int textureChanges = 0;
    int blendChanges = 0;
    int renderTargetChanges = 0;
};

class Painter {
public:
    // One vertex of the batch: position in the current space, root texture coordinates and a
    // premultiplied colour (r, g, b, a bytes).
    struct Vertex {
        float x, y, u, v;
        std::uint32_t rgba;
    };
    struct State {
        Matrix modelview;
        double alpha = 1.0;
        const BlendMode* blendMode = nullptr;
        int spaceId = 0;  // the transform space (projection × 3D), see mvpMatrix()
    };

    static constexpr int MAX_QUADS_PER_BATCH = 16383;

    explicit Painter(GpuContext& context);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The painter of a context, made on first use and released with the context.
    static Painter& forContext(GpuContext& context);

    GpuContext& context() { return context_; }
    ProgramCache& programs() { return context_.programs(); }

    // Starts drawing into the back buffer's viewport (pixels, y from the top): resets the GL
    // state the painter relies on (other layers may have changed it) and the state stack.
    void beginFrame(int viewportX, int viewportY, int width, int height);
    // Draws what is batched.
    void endFrame();
    const FrameStats& frameStats() const { return stats_; }
    void resetFrameStats() { stats_ = FrameStats(); }

    State& state() { return states_.back(); }
    void pushState();
    void popState();
    // For a child: modelview = child's transform then the current one, alpha multiplied, the
    // child's blend mode unless it is "auto".
    void pushChildState(const DisplayObject& child);

    // Adds one quad: four local positions (top-left, top-right, bottom-left, bottom-right), root
    // texture coordinates, colours 0xRRGGBB with per-vertex alphas (multiplied by the state's).
    void batchQuad(const Point* positions, const Point* rootUv, const unsigned* colors, const double* alphas,
                   Texture* texture, bool smoothing);
    // Adds ready vertices (4 per quad, already in local space of the current state).
    void batchVertices(const Vertex* vertices, int quadCount, Texture* texture, bool smoothing);
    // Draws the pending batch now.
    void finishMeshBatch();

    // For objects with their own GPU data: the 4 × 4 column-major transform from the current
    // modelview space to clip space, with the modelview included.
    std::array<float, 16> mvpMatrix() const;
    // Sets the blend factors of a mode (the state's when null).
    void applyBlendMode(const BlendMode* mode = nullptr);
    void countDrawCall(int quads = 0) {
        ++stats_.drawCalls;
        stats_.quads += quads;
    }

    // Clipping (scissor) to a rectangle of the current modelview space; nested clips intersect.
    void pushClipRect(const Rectangle& localRect);
    void popClipRect();
    // Whether everything would be clipped away.
    bool clippedAway() const;

    // Stencil masks: draws the mask's shape into the stencil buffer so that following drawing
    // only lands inside it (outside when inverted); eraseMask undoes it.
    void drawMask(DisplayObject& mask, DisplayObject& maskee);
    void eraseMask(DisplayObject& mask, DisplayObject& maskee);

    // Render targets: drawing goes into the target (its own projection, clip and stencil)
    // until popRenderTarget. clear() empties the target first.
    void pushRenderTarget(RenderTarget& target, bool clear, unsigned clearColor = 0, double clearAlpha = 0);
    void popRenderTarget();
    // Width and height of the current target in pixels.
    int targetWidth() const { return targets_.back().width; }
    int targetHeight() const { return targets_.back().height; }
    bool drawingToBackBuffer() const { return targets_.back().target == nullptr; }
    // The texture the current target draws into (null for the back buffer).
    GpuTexture* currentTargetTexture() const {
        return targets_.empty() || !targets_.back().target ? nullptr : &targets_.back().target->texture();
    }

    // Enters a 3D space: the current modelview (as 3D) times a local 3D transform, seen through
    // the perspective of a camera focalLength away from the target's centre. The modelview
    // becomes the identity of that space.
    void push3DSpace(const std::array<float, 16>& local3D, double focalLength);
    void pop3DSpace();

    // A part of a tree in drawing order: objects before `from` (when given) are not drawn (the
    // containers that hold it are entered for their transforms), and drawing ends where `until`
    // (when given) would be drawn. Both null: everything, as usual.
    void setDrawRange(const DisplayObject* from, const DisplayObject* until) {
        rangeFrom_ = from;
        rangeUntil_ = until;
        rangeEnded_ = false;
    }
    // For containers walking their children: whether the range has ended, and what to do with a
    // child (0: skip it, 1: draw it, 2: enter it only to reach the range's start).
    bool drawRangeEnded() const { return rangeEnded_; }
    int drawRangeStep(const DisplayObject& child);

    // Drawing a mask's shape: fragments below this alpha are dropped (0 otherwise).
    bool drawingMask() const { return maskDrawing_ > 0; }

    // Builds and counts batches without sending them to the GPU: what the display layer itself
    // costs, for benchmarks and diagnostics.
    void setDryRun(bool v) { dryRun_ = v; }
    bool dryRun() const { return dryRun_; }

    // Signing: between beginSigning() and endSigning() a frame is walked without touching the
    // GPU, and what it would draw (geometry, colours, textures and their revision, blending,
    // transform spaces, clipping) is summed up into one number; two walks that give the same
    // number draw the same pixels. What cannot be summed up that way (a filter, a mask, a render
    // target, an object drawing with GPU data of its own, which calls markUnsigned()) leaves the
    // frame without a signature: it has to be drawn. Not while a frame is in progress.
    void beginSigning();
    std::optional<std::uint64_t> endSigning();
    bool signing() const { return signing_; }
    void markUnsigned() { signable_ = false; }

    // Objects that make GL calls of their own call finishMeshBatch() before and
    // invalidateCaches() after, so that the painter sets its state again.
    void invalidateCaches();
    // Whether a frame (or an off-screen drawing) is in progress.
    bool active() const { return !states_.empty(); }

    // Standard programs: textured (with a sampler) and colour-only, shared through the cache.
    // Their vertex layout is Vertex at attribute locations 0 (position), 1 (texture
    // coordinates), 2 (colour); uniform "u_mvp".
    std::shared_ptr<Program> standardProgram(bool textured);
    // The vertex shader of the standard programs (outputs v_texCoords and v_color), for
    // programs of one's own that take the same vertex layout.
    static const char* standardVertexShader();
    // A quad covering a rectangle of the current space, with texture coordinates, for filters
    // and composites: binds the vertex data of locations 0 and 1 (and 2, white).
    // The setup callback runs with the program active (after "u_mvp" is set): uniforms, extra
    // textures (units from 1), extra attributes (locations from 3).
    void drawTexturedRect(const Rectangle& rect, const Rectangle& uv, Program& program,
                          const std::function<void(Program&)>& setup = {});

private:
    struct Target {
        RenderTarget* target = nullptr;  // null: back buffer
        int x = 0, y = 0, width = 0, height = 0;
        std::optional<Rectangle> scissor;  // target pixels
        std::vector<Rectangle> clipStack;
        int stencilDepth = 0;
    };
    struct Space {
        int id;
        std::array<float, 16> mvp;
    };
    struct BatchKey {
        GpuTexture* texture = nullptr;
        bool smoothing = true;
        bool repeat = false;
        const BlendMode* blend = nullptr;
        int spaceId = -1;
        bool operator==(const BatchKey& o) const {
            return texture == o.texture && smoothing == o.smoothing && repeat == o.repeat && blend == o.blend &&
                   spaceId == o.spaceId;
        }
    };

    bool prepareBatch(Texture* texture, bool smoothing, int quads);
    void applyTarget();
    void applyScissor();
    void applyStencil();
    void bindTexture(GpuTexture* texture, bool smoothing, bool repeat);
    void useProgram(Program& program);
    void setBlendFactors(BlendFactor s, BlendFactor d);
    void ensureIndices(int quads);
    const Space& space(int id) const;
    std::array<float, 16> projection(const Target& t) const;
    void renderMaskShape(DisplayObject& mask, DisplayObject& maskee);
    // Whether drawing reaches the GPU (a context, and not a signing walk).
    bool drawsOnGpu() const { return context_.available() && !signing_; }
    void sign(const void* bytes, std::size_t size);

    GpuContext& context_;
    std::vector<State> states_;
    std::vector<Target> targets_;
    std::vector<Space> spaces_;
    int nextSpaceId_ = 1;
    std::vector<Vertex> vertices_;
    BatchKey batchKey_;
    GpuBuffer vertexBuffer_;
    GpuBuffer indexBuffer_;
    GpuBuffer rectBuffer_;
    // The vertex buffer is a ring: batches are appended behind each other and the store is
    // renewed when full, so no draw in flight is ever waited for.
    std::size_t ringOffset_ = 0;
    int indexQuads_ = 0;
    std::shared_ptr<Program> textured_;
    std::shared_ptr<Program> colored_;
    // State caches, invalid (-1 / null) after beginFrame.
    unsigned currentProgram_ = 0;
    GpuTexture* currentTexture_ = nullptr;
    int currentSampling_ = -1;
    int currentBlendSource_ = -1;
    int currentBlendDestination_ = -1;
    int currentSpaceUniform_ = -1;
    float currentAlphaTest_ = -1;
    int maskDrawing_ = 0;
    bool dryRun_ = false;
    bool signing_ = false;
    bool signable_ = true;
    std::uint64_t signature_ = 0;
    const DisplayObject* rangeFrom_ = nullptr;
    const DisplayObject* rangeUntil_ = nullptr;
    bool rangeEnded_ = false;
    FrameStats stats_;
};

}  // namespace platform
