// Object3D: a node of the 3D scene graph: name, children, transform, visibility and animation.
//
// Coordinates are left-handed, as the game places its models: x to the right, y up, z away from
// the default viewer. A node's transform is position, rotation (kept as a quaternion, set as
// Euler angles in degrees, turned about x, then y, then z) and scale. Parents own their children
// (shared handles, so a model can be taken out of one parent and put into another); a child
// knows its parent only by a plain pointer that is cleared when it is removed.
//
// Nothing moves by itself: update() advances the animations of this node and its children by
// exactly one frame, and the owner decides when that happens.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/runtime/EventDispatcher.h"

namespace platform {

class Animator;

class Object3D : public EventDispatcher, public std::enable_shared_from_this<Object3D> {
public:
    explicit Object3D(std::string name = {});
    ~Object3D() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Hierarchy. addChild takes the child out of its previous parent first.
    void addChild(std::shared_ptr<Object3D> child);
    // Returns the removed child (null when it was not a child of this node).
    std::shared_ptr<Object3D> removeChild(Object3D* child);
    void removeFromParent();
    Object3D* parent() const { return parent_; }
    const std::vector<std::shared_ptr<Object3D>>& children() const { return children_; }
    // The first descendant of that name, depth first in child order; null when there is none.
    Object3D* getChildByName(std::string_view name, bool recursive = true) const;

    // Position.
    const glm::vec3& position() const { return position_; }
    void setPosition(const glm::vec3& p) { position_ = p; }
    float x() const { return position_.x; }
    float y() const { return position_.y; }
    float z() const { return position_.z; }
    void setX(float v) { position_.x = v; }
    void setY(float v) { position_.y = v; }
    void setZ(float v) { position_.z = v; }

    // Euler rotation in degrees (x, then y, then z); position and scale are kept.
    void setRotation(const glm::vec3& degrees);
    // The angles last set; after rotate() or an animated rotation they are derived anew.
    glm::vec3 rotation() const;
    // Turns the node about one of its own axes (after its present rotation).
    void rotate(const glm::vec3& localAxis, float degrees);
    // Turns the node about its own forward axis (local +z).
    void roll(float degrees) { rotate(glm::vec3(0, 0, 1), degrees); }
    const glm::quat& orientation() const { return orientation_; }
    void setOrientation(const glm::quat& q);

    // Scale: uniform by default.
    float scale() const { return scale_.x; }
    void setScale(float s) { scale_ = glm::vec3(s); }
    const glm::vec3& scale3() const { return scale_; }
    void setScale3(const glm::vec3& s) { scale_ = s; }

    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;

    // Visibility of the node and its children.
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    void show() { visible_ = true; }
    void hide() { visible_ = false; }
    // Visible itself and through all its parents.
    bool visibleInTree() const;

    // The label animation of this node (meshes of animated models have one), or null.
    Animator* animator() const { return animator_.get(); }
    void setAnimator(std::unique_ptr<Animator> animator);
    // Stops the animation of this node and, when recursive, of every descendant.
    void stopAnimation(bool recursive = true);

    // Label animation of this node and its descendants (what the game's model controllers use):
    // plays the label, looped or once, blending over blendFrames, on every animator below and
    // including this node that has it; a label none of them has is ignored and what was playing
    // goes on. Returns whether any animator took it.
    bool playLabel(const std::string& label, bool loop, int blendFrames = 0);
    // Shows a frame of the timeline on every animator below and including this node, and stops.
    void gotoFrame(int frame);
    // Registers a label over frames of the timeline on this node's animator (none: ignored).
    void addLabel(const std::string& label, int first, int last);
    // The label this node's animator played last ("" when none, or no animator).
    std::string currentLabel() const;

    // One frame of animation for this node and its children.
    virtual void update();

    // Frees the node: detaches it, frees its children and drops what it holds on the GPU.
    // Using a freed node afterwards is harmless; it simply shows nothing.
    virtual void dispose();
    bool disposed() const { return lifetime_.ended(); }
    // Cancelled when the node is freed or destroyed: what animates the node takes this token.
    const CancelToken& lifetime() const { return lifetime_.token(); }

private:
    std::string name_;
    Object3D* parent_ = nullptr;
    std::vector<std::shared_ptr<Object3D>> children_;
    glm::vec3 position_{0.0f};
    glm::quat orientation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 euler_{0.0f};
    bool eulerValid_ = true;
    glm::vec3 scale_{1.0f};
    bool visible_ = true;
    std::unique_ptr<Animator> animator_;
    // Last, so that it ends first on destruction.
    Lifetime lifetime_;
};

}  // namespace platform
