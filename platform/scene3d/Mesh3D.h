// Mesh3D: a node that draws triangles: shared geometry, one material per part, and optionally a
// skin (joints with inverse bind matrices) that bends the vertices with the model's skeleton.
//
// Skinning runs on the CPU: computeWorldVertices() gives the positions (and normals) of the
// current pose in world space, which is what the renderer uploads each frame and what tests and
// hit checks can read without a GPU.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/type_precision.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene3d/Material3D.h"
#include "platform/scene3d/Object3D.h"

namespace platform {

class GpuBuffer;
class GpuContext;

struct MeshGeometry {
    struct Part {
        std::vector<std::uint32_t> indices;  // triangles, counter-clockwise in front
        int material = -1;                   // index into the mesh's materials, -1: none
    };
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::u16vec4> joints;  // skin joint indices per vertex (skinned meshes)
    std::vector<glm::vec4> weights;
    std::vector<Part> parts;
};

struct Skin {
    std::vector<std::weak_ptr<Object3D>> joints;
    std::vector<glm::mat4> inverseBind;
};

class Mesh3D : public Object3D {
public:
    Mesh3D(std::string name, std::shared_ptr<const MeshGeometry> geometry,
           std::vector<std::shared_ptr<Material3D>> materials, std::unique_ptr<Skin> skin, std::string assetName);
    ~Mesh3D() override;

    const MeshGeometry& geometry() const { return *geometry_; }
    const std::vector<std::shared_ptr<Material3D>>& materials() const { return materials_; }
    // The material of that name, or null.
    Material3D* material(const std::string& name) const;
    // The material of that name; throws platform::Error (name "Model3DError") naming the model,
    // the mesh and the material when there is none.
    Material3D& requireMaterial(const std::string& name) const;
    bool skinned() const { return skin_ != nullptr; }
    const Skin* skin() const { return skin_.get(); }
    void setSkin(std::unique_ptr<Skin> skin) { skin_ = std::move(skin); }
    const std::string& assetName() const { return assetName_; }

    // Positions (and normals when asked) of the current pose in world space.
    void computeWorldVertices(std::vector<glm::vec3>& positions, std::vector<glm::vec3>* normals = nullptr) const;

    // Draws the mesh with the bound program's attribute locations (the renderer calls this).
    void draw(GpuContext& context, int positionLoc, int uvLoc, const std::function<void(const Material3D*)>& setMaterial);

    void dispose() override;

private:
    void releaseGpu();

    std::shared_ptr<const MeshGeometry> geometry_;
    std::vector<std::shared_ptr<Material3D>> materials_;
    std::unique_ptr<Skin> skin_;
    std::string assetName_;
    // GPU side, made on the first draw on a context.
    std::unique_ptr<GpuBuffer> positionBuffer_;
    std::unique_ptr<GpuBuffer> uvBuffer_;
    std::vector<std::unique_ptr<GpuBuffer>> indexBuffers_;
    std::vector<glm::vec3> scratch_;
};

}  // namespace platform
