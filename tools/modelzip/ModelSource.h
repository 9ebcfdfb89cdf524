// ModelSource: the simple description a model zip is built from: a skeleton of joints, meshes made
// of boxes bound to joints, materials with optional PNG textures, keyframed animations and
// labelled frame ranges. Coordinates are glTF's own: +Y up, the model's front towards +Z, metres
// or pixels as the caller likes (the game uses pixels).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "platform/codec/Bytes.h"

namespace tools {

struct JointSource {
    std::string name;
    std::string parent;  // empty: a root joint
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// An axis-aligned box; every face is cut into `subdivisions` × `subdivisions` quads and mapped to
// the whole texture (u to the right and v downwards, as a viewer outside the face sees it).
struct BoxSource {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    int subdivisions = 1;
    // Joint weights of every vertex (at most four; empty: not skinned).
    std::vector<std::pair<std::string, float>> weights;
    // Instead of constant weights: fully `gradientFrom` at min.y, fully `gradientTo` at max.y.
    std::string gradientFrom;
    std::string gradientTo;
};

struct MeshSource {
    std::string name;
    std::string material;
    std::vector<BoxSource> boxes;
    glm::vec3 translation{0.0f};
};

struct TextureSource {
    std::string name;
    platform::Bytes png;
    bool smoothing = true;  // bilinear sampling; false: nearest texel
};

struct MaterialSource {
    std::string name;
    glm::vec4 color{1.0f};
    std::string texture;  // a TextureSource name, or empty
};

struct ChannelSource {
    enum class Path { Translation, Rotation, Scale };
    std::string node;  // a joint or mesh name
    Path path = Path::Rotation;
    bool step = false;           // STEP instead of LINEAR interpolation
    std::vector<float> times;    // seconds
    std::vector<glm::vec4> values;  // xyz, or a quaternion as x, y, z, w
};

struct AnimationSource {
    std::string name;
    std::vector<ChannelSource> channels;
};

struct LabelSource {
    std::string name;
    int first = 0;
    int last = 0;
};

struct ModelSource {
    int frameRate = 60;
    std::string timeline;  // the animation that labelled frame ranges refer to; empty: the first
    std::vector<JointSource> joints;
    std::vector<MeshSource> meshes;
    std::vector<MaterialSource> materials;
    std::vector<TextureSource> textures;
    std::vector<AnimationSource> animations;
    std::vector<LabelSource> labels;

    // Reads the JSON form (docs/model-zip.md); texture files are read relative to baseDir.
    // A wrong member throws std::runtime_error naming the member.
    static ModelSource fromJson(const nlohmann::json& j, const std::filesystem::path& baseDir);
};

}  // namespace tools
