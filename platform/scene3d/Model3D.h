// Model3D: the root node of a loaded model, with the model's meshes, skeleton and animations
// below it, its nominal frame rate and the name of the asset it came from.
#pragma once

#include <memory>
#include <string>

#include "platform/scene3d/AnimationClip.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Object3D.h"

namespace platform {

class Model3D : public Object3D {
public:
    Model3D(std::string assetName, std::shared_ptr<const AnimationLibrary> animations, double frameRate);

    const std::string& assetName() const { return assetName_; }
    // The frame rate the model file states, or 0 when it states none.
    double frameRate() const { return frameRate_; }
    const AnimationLibrary& animations() const { return *animations_; }

    // The mesh node of that name anywhere in the model, or null.
    Mesh3D* findMesh(const std::string& name) const;
    // The same; throws platform::Error (name "Model3DError") naming the asset and the mesh.
    Mesh3D& requireMesh(const std::string& name) const;

private:
    std::string assetName_;
    std::shared_ptr<const AnimationLibrary> animations_;
    double frameRate_;
};

}  // namespace platform
