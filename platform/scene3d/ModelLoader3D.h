// ModelLoader3D: reads our model files: a zip holding a binary glTF 2.0 file, its PNG textures
// and an optional manifest (docs/model-zip.md).
//
// glTF is right-handed and the scene is left-handed, so the loader mirrors x (positions, normals,
// translations, rotations, bind matrices). Seen through the scene's left-handed camera the model
// looks exactly as authored, front faces still counter-clockwise on screen, and its front (glTF
// +Z) faces away from the default viewer (+z).
//
// Every failure (a corrupt zip, a broken glTF, a missing texture) is a platform::Error named
// "Model3DError" or "ZipError" whose message names the asset; nothing crashes on bad input.
#pragma once

#include <memory>
#include <string>

#include "platform/codec/Bytes.h"
#include "platform/runtime/Promise.h"
#include "platform/scene3d/Model3D.h"

namespace platform {

class ModelLoader3D {
public:
    static constexpr const char* MANIFEST_ENTRY = "manifest.json";

    // Builds the model at once; throws on bad input.
    static std::shared_ptr<Model3D> parse(ByteView zipBytes, const std::string& assetName);
    // Starts on a later turn and settles with the model or the error.
    static Promise<std::shared_ptr<Model3D>> load(Bytes zipBytes, std::string assetName);
};

}  // namespace platform
