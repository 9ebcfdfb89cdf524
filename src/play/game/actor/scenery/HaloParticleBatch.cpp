/*
 * Keeps a vertex list in memory for a fixed number of quads and draws it in one OpenGL call with
 * its own shader. setQuad() writes a quad's moved corners into its slot and marks the list as
 * changed. render() uploads the list only when it is marked or a GPU buffer was lost, and sends
 * the hue matrix afresh each time, so a change of colour needs no new vertices.
 */
#include "game/actor/scenery/HaloParticleBatch.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "platform/display/Painter.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/gpu/GpuTexture.h"

namespace rabbit {

namespace {

constexpr const char* VERTEX_SHADER = R"(
uniform mat4 u_mvp;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texCoords;
out vec2 v_texCoords;
void main() {
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    v_texCoords = a_texCoords;
}
)";

// The texture's premultiplied colour, unpremultiplied, turned through the matrix, premultiplied
// again by the alpha that comes out.
constexpr const char* FRAGMENT_SHADER = R"(
uniform sampler2D u_texture;
uniform mat4 u_matrix;
uniform vec4 u_offset;
uniform vec4 u_minColor;
in vec2 v_texCoords;
out vec4 fragColor;
void main() {
    vec4 c = max(texture(u_texture, v_texCoords), u_minColor);
    c.rgb /= c.a;
    c = u_matrix * c + u_offset;
    c = clamp(c, 0.0, 1.0);
    c.rgb *= c.a;
    fragColor = c;
}
)";

}  // namespace

HaloParticleBatch::HaloParticleBatch(int numQuads, std::shared_ptr<platform::Texture> texture,
                                     std::shared_ptr<const platform::ColorMatrix> colorMatrix)
    : numQuads_(std::max(0, numQuads)), texture_(std::move(texture)), colorMatrixData_(std::move(colorMatrix)) {
    // A slot that has not been written yet has all four corners at (0, 0), so it covers no area
    // and draws nothing.
    vertexData_.assign(static_cast<std::size_t>(numQuads_) * 4 * VERTEX_FLOATS, 0.0f);
    indexData_.reserve(static_cast<std::size_t>(numQuads_) * 6);
    for (int k = 0; k < numQuads_; ++k) {
        // Two triangles a quad, sharing the edge between its second and third corners: quad 2
        // gives 8, 9, 10 and 9, 11, 10. The indices are 16 bits wide, so numQuads must not go past
        // 16384.
        const auto b = static_cast<std::uint16_t>(4 * k);
        for (std::uint16_t i : {b, std::uint16_t(b + 1), std::uint16_t(b + 2), std::uint16_t(b + 1),
                                std::uint16_t(b + 3), std::uint16_t(b + 2)})
            indexData_.push_back(i);
    }
}

HaloParticleBatch::~HaloParticleBatch() = default;

void HaloParticleBatch::setQuad(int quadId, const platform::Quad& quad) {
    if (quadId < 0 || quadId >= numQuads_) return;
    const platform::Matrix& m = quad.transformationMatrix();
    const auto& positions = quad.positions();
    const auto& uv = quad.rootTexCoords();
    const auto& colors = quad.colors();
    const auto& alphas = quad.alphas();
    for (std::size_t i = 0; i < 4; ++i) {
        float* v = &vertexData_[(static_cast<std::size_t>(quadId) * 4 + i) * VERTEX_FLOATS];
        // The corners are transformed here, not in the shader, so that quads with different turns
        // and scales can share one matrix and one draw call.
        const platform::Point p = m.transformPoint(positions[i]);
        const double a = std::clamp(alphas[i] * quad.alpha(), 0.0, 1.0);
        const unsigned rgb = colors[i];
        v[0] = static_cast<float>(p.x);
        v[1] = static_cast<float>(p.y);
        // Colours are stored multiplied by alpha: 0xFF8000 at alpha 0.5 becomes about 0.5, 0.25, 0
        // and 0.5.
        v[2] = static_cast<float>(((rgb >> 16) & 0xFF) / 255.0 * a);
        v[3] = static_cast<float>(((rgb >> 8) & 0xFF) / 255.0 * a);
        v[4] = static_cast<float>((rgb & 0xFF) / 255.0 * a);
        v[5] = static_cast<float>(a);
        v[6] = static_cast<float>(uv[i].x);
        v[7] = static_cast<float>(uv[i].y);
    }
    syncRequired_ = true;
}

std::array<float, 20> HaloParticleBatch::colorMatrixConstants() const {
    std::array<float, 20> out{};
    platform::ColorMatrix identity;
    // Without a matrix, as after dispose(), a default one takes its place.
    const auto& m = colorMatrixData_ ? colorMatrixData_->values() : identity.values();
    for (std::size_t row = 0; row < 4; ++row) {
        // The source has four rows of five, with the offset last in each. Row 1 sends values 5 to
        // 8 to out[4] to out[7], and value 9, divided by 255, to out[17].
        for (std::size_t col = 0; col < 4; ++col) out[row * 4 + col] = static_cast<float>(m[row * 5 + col]);
        out[16 + row] = static_cast<float>(m[row * 5 + 4] / 255.0);
    }
    return out;
}

std::string HaloParticleBatch::programName() const {
    std::string flags = "rgba8";
    auto* root = texture_ ? texture_->root() : nullptr;
    // A texture that has no GPU side yet counts as rgba8; a format other than Rgba8 gets the etc2
    // name.
    if (root && root->gpu() && root->gpu()->format() != platform::GpuTexture::Format::Rgba8) flags = "etc2";
    // No mipmaps, clamped at the edges: the sheet's pictures are drawn near their own size.
    return std::string(PROGRAM_PREFIX) + flags + "_nomip_clamp";
}

std::shared_ptr<platform::Program> HaloParticleBatch::program(platform::Painter& painter) const {
    // The program is asked for by name, with a builder for when there is none, so batches whose
    // names agree can share one. The shader source is the same for either name.
    return painter.programs().getOrCreate(programName(), [this] {
        return std::make_shared<platform::Program>(VERTEX_SHADER, FRAGMENT_SHADER, programName());
    });
}

platform::Rectangle HaloParticleBatch::getBounds(const platform::DisplayObject* targetSpace) const {
    if (numQuads_ == 0) return DisplayObject::getBounds(targetSpace);
    // Starts from the first vertex rather than from 0, so that the origin is not drawn into the
    // box by itself. A slot not yet written still counts, as a point at (0, 0). With no slots
    // there is no first vertex, hence the check above.
    double l = vertexData_[0], t = vertexData_[1], r = l, b = t;
    for (std::size_t i = 0; i < vertexData_.size(); i += VERTEX_FLOATS) {
        l = std::min<double>(l, vertexData_[i]);
        t = std::min<double>(t, vertexData_[i + 1]);
        r = std::max<double>(r, vertexData_[i]);
        b = std::max<double>(b, vertexData_[i + 1]);
    }
    return transformedBounds(platform::Rectangle(l, t, r - l, b - t), targetSpace);
}

void HaloParticleBatch::render(platform::Painter& painter) {
    if (numQuads_ == 0 || !texture_ || !texture_->root() || !texture_->root()->gpu()) return;
    // Its particles are drawn from buffers of its own, out of a signing walk's sight.
    if (painter.signing()) return painter.markUnsigned();
    // What the painter has gathered so far has to be drawn first, or it would come out after these
    // quads and lie over them.
    painter.finishMeshBatch();
    painter.countDrawCall(numQuads_);
    // The draw call is counted before this check, so a dry run or a missing context still shows in
    // the count.
    if (painter.dryRun() || !painter.context().available()) return;

    // A lost buffer is filled again from the lists kept in memory, even if no quad has changed
    // since the last upload.
    if (syncRequired_ || vertexBuffer_.lost() || indexBuffer_.lost()) {
        vertexBuffer_.upload(vertexData_.data(), vertexData_.size() * sizeof(float));
        indexBuffer_.upload(indexData_.data(), indexData_.size() * sizeof(std::uint16_t));
        syncRequired_ = false;
        ++uploads_;
    }
    const auto constants = colorMatrixConstants();
    auto prog = program(painter);
    prog->activate();
    prog->setMat4("u_mvp", painter.mvpMatrix().data());
    prog->setInt("u_texture", 0);
    // The constants go by rows; GLSL reads a matrix by columns, so they go in transposed.
    std::array<float, 16> columns{};
    // The value in row 0, column 1 moves from constants[1] to columns[4].
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c) columns[c * 4 + r] = constants[r * 4 + c];
    prog->setMat4("u_matrix", columns.data());
    prog->setVec4("u_offset", &constants[16]);
    prog->setVec4("u_minColor", MIN_COLOR.data());
    painter.applyBlendMode();
    texture_->root()->gpu()->bind(0, true, false);

    vertexBuffer_.bind();
    const auto stride = static_cast<GLsizei>(VERTEX_FLOATS * sizeof(float));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // This shader reads only attributes 0 and 1; an earlier draw may have left 2 switched on.
    glDisableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    // The texture coordinates are floats 6 and 7 of each vertex, so they start at byte 24 of a
    // 32-byte stride.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    indexBuffer_.bind();
    // With an index buffer bound, the null pointer means an offset of 0 into it. 46 slots draw 276
    // indices, unwritten slots included.
    glDrawElements(GL_TRIANGLES, numQuads_ * 6, GL_UNSIGNED_SHORT, nullptr);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    // The calls above change OpenGL state behind the painter's back, so what it remembers of that
    // state no longer holds.
    painter.invalidateCaches();
}

// With the texture gone, a later render() returns at its first check.
void HaloParticleBatch::dispose() {
    texture_.reset();
    colorMatrixData_.reset();
    DisplayObject::dispose();
}

}  // namespace rabbit
