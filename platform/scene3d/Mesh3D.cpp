/*
 * Poses a mesh's vertices on the CPU and draws them part by part. draw() makes the buffers when
 * needed, has computeWorldVertices() fill a reused scratch list, uploads it, and then draws each
 * part with its material. Positions go up on every draw because the pose may have changed, while
 * texture coordinates and indices go up only when their buffer reports itself lost. releaseGpu()
 * drops the buffers, and a later draw() makes them again.
 */
#include "platform/scene3d/Mesh3D.h"

#include <epoxy/gl.h>

#include "platform/gpu/GpuBuffer.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Error.h"

namespace platform {

Mesh3D::Mesh3D(std::string name, std::shared_ptr<const MeshGeometry> geometry,
               std::vector<std::shared_ptr<Material3D>> materials, std::unique_ptr<Skin> skin, std::string assetName)
    : Object3D(std::move(name)), geometry_(std::move(geometry)), materials_(std::move(materials)), skin_(std::move(skin)),
      assetName_(std::move(assetName)) {}

// Defined here because the header only declares GpuBuffer, and destroying the unique_ptr members
// needs the complete type.
Mesh3D::~Mesh3D() = default;

Material3D* Mesh3D::material(const std::string& name) const {
    for (const auto& m : materials_)
        if (m && m->name() == name) return m.get();
    return nullptr;
}

Material3D& Mesh3D::requireMaterial(const std::string& name) const {
    if (Material3D* m = material(name)) return *m;
    throw Error::named("Model3DError", "[Model3D] '" + assetName_ + "': mesh '" + this->name() +
                                           "' has no material named '" + name + "'");
}

void Mesh3D::computeWorldVertices(std::vector<glm::vec3>& positions, std::vector<glm::vec3>* normals) const {
    const MeshGeometry& g = *geometry_;
    const std::size_t n = g.positions.size();
    positions.resize(n);
    if (normals) normals->resize(g.normals.size());
    if (!skin_) {
        glm::mat4 world = worldMatrix();
        glm::mat3 rot(world);
        for (std::size_t i = 0; i < n; ++i) positions[i] = glm::vec3(world * glm::vec4(g.positions[i], 1.0f));
        if (normals)
            for (std::size_t i = 0; i < g.normals.size(); ++i) (*normals)[i] = glm::normalize(rot * g.normals[i]);
        return;
    }
    // One matrix per joint: the joint's pose now times the inverse of its pose at binding.
    std::vector<glm::mat4> m(skin_->joints.size(), glm::mat4(1.0f));
    // A joint that no longer exists keeps the identity matrix, so its vertices stay where the
    // geometry has them. inverseBind needs an entry for each joint.
    for (std::size_t j = 0; j < m.size(); ++j) {
        if (auto joint = skin_->joints[j].lock()) m[j] = joint->worldMatrix() * skin_->inverseBind[j];
    }
    const bool hasNormals = normals && g.normals.size() == n;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::u16vec4& js = g.joints[i];
        const glm::vec4& ws = g.weights[i];
        // The vertex matrix is the weighted sum of its joints' matrices: weights (0.75, 0.25, 0,
        // 0) give 0.75 of the first joint's and 0.25 of the second's. An index beyond the skin's
        // joints falls back to joint 0. Joints and weights are read for each position, so both
        // lists must be as long as positions.
        glm::mat4 blend = ws.x * m[js.x < m.size() ? js.x : 0];
        if (ws.y != 0) blend += ws.y * m[js.y < m.size() ? js.y : 0];
        if (ws.z != 0) blend += ws.z * m[js.z < m.size() ? js.z : 0];
        if (ws.w != 0) blend += ws.w * m[js.w < m.size() ? js.w : 0];
        positions[i] = glm::vec3(blend * glm::vec4(g.positions[i], 1.0f));
        if (hasNormals) {
            glm::vec3 nn = glm::mat3(blend) * g.normals[i];
            float len = glm::length(nn);
            (*normals)[i] = len > 0 ? nn / len : nn;
        }
    }
}

void Mesh3D::draw(GpuContext& context, int positionLoc, int uvLoc,
                  const std::function<void(const Material3D*)>& setMaterial) {
    const MeshGeometry& g = *geometry_;
    if (g.positions.empty()) return;
    // The position buffer stands for the whole set, as the buffers are made and dropped together.
    // Empty parts get an index buffer too, which keeps indexBuffers_ in step with g.parts.
    if (!positionBuffer_ || positionBuffer_->context() != &context) {
        positionBuffer_ = std::make_unique<GpuBuffer>(GpuBuffer::Kind::Vertex);
        uvBuffer_ = std::make_unique<GpuBuffer>(GpuBuffer::Kind::Vertex);
        indexBuffers_.clear();
        for (std::size_t p = 0; p < g.parts.size(); ++p) indexBuffers_.push_back(std::make_unique<GpuBuffer>(GpuBuffer::Kind::Index));
    }
    computeWorldVertices(scratch_);
    positionBuffer_->upload(scratch_.data(), scratch_.size() * sizeof(glm::vec3));
    // Missing coordinates are padded with (0, 0), so that the array covers each vertex the indices
    // can name.
    if (uvBuffer_->lost()) {
        std::vector<glm::vec2> uvs = g.uvs;
        uvs.resize(g.positions.size(), glm::vec2(0));
        uvBuffer_->upload(uvs.data(), uvs.size() * sizeof(glm::vec2));
    }
    // glVertexAttribPointer records the vertex buffer bound at that moment, so each bind must come
    // before its pointer call.
    positionBuffer_->bind();
    glEnableVertexAttribArray(static_cast<GLuint>(positionLoc));
    glVertexAttribPointer(static_cast<GLuint>(positionLoc), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (uvLoc >= 0) {
        uvBuffer_->bind();
        glEnableVertexAttribArray(static_cast<GLuint>(uvLoc));
        glVertexAttribPointer(static_cast<GLuint>(uvLoc), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    for (std::size_t p = 0; p < g.parts.size(); ++p) {
        const MeshGeometry::Part& part = g.parts[p];
        if (part.indices.empty()) continue;
        GpuBuffer& ib = *indexBuffers_[p];
        if (ib.lost()) ib.upload(part.indices.data(), part.indices.size() * sizeof(std::uint32_t));
        // A part with material -1, or an index past the list, hands null to setMaterial.
        const Material3D* mat = part.material >= 0 && static_cast<std::size_t>(part.material) < materials_.size()
                                    ? materials_[static_cast<std::size_t>(part.material)].get()
                                    : nullptr;
        setMaterial(mat);
        ib.bind();
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(part.indices.size()), GL_UNSIGNED_INT, nullptr);
    }
    glDisableVertexAttribArray(static_cast<GLuint>(positionLoc));
    if (uvLoc >= 0) glDisableVertexAttribArray(static_cast<GLuint>(uvLoc));
}

// Materials are shared pointers, so this also releases them for other meshes that hold the same
// ones.
void Mesh3D::releaseGpu() {
    positionBuffer_.reset();
    uvBuffer_.reset();
    indexBuffers_.clear();
    for (auto& m : materials_)
        if (m) m->release();
}

void Mesh3D::dispose() {
    releaseGpu();
    Object3D::dispose();
}

}  // namespace platform
