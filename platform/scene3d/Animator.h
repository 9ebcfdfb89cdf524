// Animator: label-based skeletal animation of one mesh.
//
// A label is a name for a range of frames: every clip of the model is a label of its own name
// over its whole length, and more labels can be registered as frame ranges of the model's
// timeline clip. A label plays looped (after its last frame it starts again at its first) or
// once (it stops on its last frame), from its first frame, optionally blending from the pose of
// the moment into the label over n frames. advance() moves exactly one frame.
//
// The owner node raises ANIMATION_COMPLETE (payload: the label name) when a once-played label
// reaches its last frame and each time a looped label starts again; the notice is delivered on a
// later turn of the event loop, and only if the node still exists then.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene3d/AnimationClip.h"

namespace platform {

class Object3D;

class Animator {
public:
    static constexpr const char* ANIMATION_COMPLETE = "animationComplete";
    enum class Mode { Loop, Once };

    struct Label {
        std::string name;
        int clip = 0;
        int first = 0;
        int last = 0;
        int length() const { return last - first + 1; }
    };

    Animator(Object3D& owner, std::shared_ptr<const AnimationLibrary> library);

    // Registers (or replaces) a label over frames first..last of the timeline clip.
    void addLabel(const std::string& name, int first, int last);
    const Label* label(const std::string& name) const;
    std::vector<std::string> labelNames() const;

    // Plays a label from its first frame; an unknown name is ignored (returns false) and what was
    // playing goes on. A blend of 0 frames is a cut.
    bool play(const std::string& name, Mode mode, int blendFrames = 0);
    // Shows a frame of the timeline clip and stops there, without a blend; the current label stays.
    void gotoAndStop(int frame);
    void stop();
    bool isPlaying() const { return playing_; }
    // The label last played ("" before any).
    const std::string& currentLabel() const { return currentLabel_; }
    // The frame shown, on the timeline of the clip being shown.
    int currentFrame() const { return frame_; }
    Mode mode() const { return mode_; }

    // One frame on; then the pose is applied to the model's nodes.
    void advance();
    const AnimationLibrary& library() const { return *library_; }

private:
    struct Pose {
        glm::vec3 t;
        glm::quat r;
        glm::vec3 s;
    };
    void applyPose();
    void notifyComplete();

    Object3D& owner_;
    std::shared_ptr<const AnimationLibrary> library_;
    std::vector<Label> labels_;
    std::string currentLabel_;
    int clip_ = -1;
    int first_ = 0;
    int last_ = 0;
    int frame_ = 0;
    Mode mode_ = Mode::Loop;
    bool playing_ = false;
    // Blending: the pose captured when the label started and how far the blend has come.
    std::unordered_map<const Object3D*, Pose> blendFrom_;
    int blendFrames_ = 0;
    int blendStep_ = 0;
};

}  // namespace platform
