// HaloParticleBatch: the halo sparkles of one frame of the halo picture, drawn in one call with a
// program of its own that turns every pixel's colour through a shared hue matrix. Each slot is one
// quad that a halo rewrites every step; the vertex list goes up to the GPU at most once a frame.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/FragmentFilter.h"
#include "platform/gpu/GpuBuffer.h"

namespace platform {
class Quad;
class Texture;
}  // namespace platform

namespace rabbit {

class HaloParticleBatch : public platform::DisplayObject {
public:
    static constexpr const char* PROGRAM_PREFIX = "HaloPB__";
    // Floats per vertex: x, y, r, g, b, a, u, v.
    static constexpr int VERTEX_FLOATS = 8;
    // The floor of alpha before colours are unpremultiplied, so that nothing divides by zero.
    static constexpr std::array<float, 4> MIN_COLOR{0, 0, 0, 0.0001f};

    // numQuads slots over the texture of one frame; the hue matrix is the goal-line light's,
    // read at every render.
    HaloParticleBatch(int numQuads, std::shared_ptr<platform::Texture> texture,
                      std::shared_ptr<const platform::ColorMatrix> colorMatrix);
    ~HaloParticleBatch() override;

    int numQuads() const { return numQuads_; }
    bool syncRequired() const { return syncRequired_; }
    const std::shared_ptr<platform::Texture>& texture() const { return texture_; }
    // The quad's four corners through its own transform, with its texture coordinates and
    // colours, into slot quadId; marks the batch for upload. A slot out of range is ignored.
    void setQuad(int quadId, const platform::Quad& quad);
    // The vertex list: numQuads × 4 vertices of VERTEX_FLOATS numbers.
    const std::vector<float>& vertexData() const { return vertexData_; }
    const std::vector<std::uint16_t>& indexData() const { return indexData_; }
    // The 20 shader constants from the hue matrix: its 4 × 4 part by rows, then the offsets / 255.
    std::array<float, 20> colorMatrixConstants() const;
    // How many times the vertex list went up to the GPU.
    int uploads() const { return uploads_; }
    // The program's name for the texture's format and sampling.
    std::string programName() const;

    platform::Rectangle getBounds(const platform::DisplayObject* targetSpace) const override;
    void render(platform::Painter& painter) override;
    void dispose() override;

private:
    std::shared_ptr<platform::Program> program(platform::Painter& painter) const;

    int numQuads_;
    bool syncRequired_ = true;
    std::shared_ptr<platform::Texture> texture_;
    std::vector<float> vertexData_;
    std::vector<std::uint16_t> indexData_;
    std::shared_ptr<const platform::ColorMatrix> colorMatrixData_;
    platform::GpuBuffer vertexBuffer_{platform::GpuBuffer::Kind::Vertex};
    platform::GpuBuffer indexBuffer_{platform::GpuBuffer::Kind::Index};
    int uploads_ = 0;
};

}  // namespace rabbit
