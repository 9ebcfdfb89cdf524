// ModelZipBuilder: turns a ModelSource into a binary glTF 2.0 file and into our model zip (the
// .glb, its PNG textures and a manifest; docs/model-zip.md). Used by the `modelzip` tool, by
// tests for their fixtures and for the project's own sample models.
#pragma once

#include "platform/codec/Bytes.h"
#include "tools/modelzip/ModelSource.h"

namespace tools {

class ModelZipBuilder {
public:
    // Names of the entries in the zip.
    static constexpr const char* GLB_ENTRY = "model.glb";
    static constexpr const char* MANIFEST_ENTRY = "manifest.json";
    static constexpr const char* TEXTURE_FOLDER = "textures/";

    // Throws std::runtime_error when the source refers to a joint, material or texture it lacks.
    static platform::Bytes buildGlb(const ModelSource& source);
    static platform::Bytes buildZip(const ModelSource& source);
};

}  // namespace tools
