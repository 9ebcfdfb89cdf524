// AnimationClip: one keyframed animation of a model (a glTF animation): channels that move the
// translation, rotation or scale of the model's nodes over time. AnimationLibrary holds a model's
// clips, shared by the animators of its meshes, with the model's frame rate and the clip that
// labelled frame ranges refer to (its timeline).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec4.hpp>

namespace platform {

class Object3D;

struct AnimationChannel {
    enum class Path { Translation, Rotation, Scale };
    enum class Interpolation { Linear, Step };

    std::weak_ptr<Object3D> target;
    Path path = Path::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;       // seconds, ascending
    std::vector<glm::vec4> values;  // xyz, or a quaternion's x, y, z, w

    // The value at time t (held before the first and after the last key).
    glm::vec4 sample(float t) const;
};

struct AnimationClip {
    std::string name;
    std::vector<AnimationChannel> channels;
    float start = 0;  // first and last key time of all channels
    float end = 0;
};

struct AnimationLibrary {
    std::vector<AnimationClip> clips;
    double frameRate = 60;
    int timeline = 0;  // index of the clip that labelled frame ranges play

    int firstFrame(const AnimationClip& c) const;
    int lastFrame(const AnimationClip& c) const;
    int findClip(const std::string& name) const;  // -1 when absent
};

}  // namespace platform
