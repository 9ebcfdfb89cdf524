/*
 * Finds mesh nodes by name in a model's tree, answering a miss with null or an error.
 */
#include "platform/scene3d/Model3D.h"

#include <functional>

#include "platform/runtime/Error.h"

namespace platform {

// The base is initialised before the members, so it reads assetName before the move.
Model3D::Model3D(std::string assetName, std::shared_ptr<const AnimationLibrary> animations, double frameRate)
    : Object3D(assetName), assetName_(std::move(assetName)), animations_(std::move(animations)), frameRate_(frameRate) {}

Mesh3D* Model3D::findMesh(const std::string& name) const {
    std::function<Mesh3D*(const Object3D&)> walk = [&](const Object3D& node) -> Mesh3D* {
        for (const auto& c : node.children()) {
            // A node of that name that is no mesh doesn't end the search: its children are still
            // walked. Among duplicates, the first mesh in depth-first order wins.
            if (c->name() == name)
                if (auto* mesh = dynamic_cast<Mesh3D*>(c.get())) return mesh;
            if (Mesh3D* found = walk(*c)) return found;
        }
        return nullptr;
    };
    return walk(*this);
}

Mesh3D& Model3D::requireMesh(const std::string& name) const {
    if (Mesh3D* m = findMesh(name)) return *m;
    throw Error::named("Model3DError", "[Model3D] '" + assetName_ + "': no mesh named '" + name + "'");
}

}  // namespace platform
