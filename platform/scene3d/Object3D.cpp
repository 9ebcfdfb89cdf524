/*
 * Keeps the tree of 3D nodes and the walks over it. addChild(), removeChild(), dispose() and the
 * destructor change a node's child list and the children's plain parent pointers together, so a
 * set pointer names the node whose list holds the child. Matrices and visibility are worked out on
 * request by climbing to the root, while playing, frame steps and disposal go down through the
 * children. The orientation quaternion is what counts for drawing; the Euler angles are a copy
 * that is good only while eulerValid_ is set.
 */
#include "platform/scene3d/Object3D.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene3d/Animator.h"

namespace platform {

Object3D::Object3D(std::string name) : name_(std::move(name)) {}

Object3D::~Object3D() {
    // Others may hold handles to the children, so a child can outlive this node and must not keep
    // a pointer to it.
    for (auto& c : children_) c->parent_ = nullptr;
}

void Object3D::addChild(std::shared_ptr<Object3D> child) {
    if (!child || child.get() == this) return;
    // Detaching first keeps a node in one list at a time. Adding a node again to its present
    // parent moves it to the end of the list.
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

std::shared_ptr<Object3D> Object3D::removeChild(Object3D* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    // This handle keeps the node alive through the erase, since the list may hold its last owner.
    std::shared_ptr<Object3D> removed = *it;
    children_.erase(it);
    removed->parent_ = nullptr;
    return removed;
}

void Object3D::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

Object3D* Object3D::getChildByName(std::string_view name, bool recursive) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (recursive) {
            if (Object3D* found = c->getChildByName(name, true)) return found;
        }
    }
    return nullptr;
}

void Object3D::setRotation(const glm::vec3& degrees) {
    glm::quat qx = glm::angleAxis(glm::radians(degrees.x), glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(glm::radians(degrees.y), glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(glm::radians(degrees.z), glm::vec3(0, 0, 1));
    // The rightmost factor acts first, hence x, then y, then z.
    orientation_ = qz * qy * qx;
    euler_ = degrees;
    eulerValid_ = true;
}

glm::vec3 Object3D::rotation() const {
    if (eulerValid_) return euler_;
    // Decompose R = Rz * Ry * Rx.
    glm::mat3 m = glm::mat3_cast(orientation_);
    // glm indexes by column, then row, so m[0][2] is -sin(y).
    float sy = -m[0][2];
    float y = std::asin(std::clamp(sy, -1.0f, 1.0f));
    float x, z;
    // Near y = ±90 degrees x and z turn about the same line and only their combination is known.
    // All of it goes into x: an orientation made from (30, 90, 10) reads back as about (20, 90,
    // 0).
    if (std::abs(sy) < 0.9999f) {
        x = std::atan2(m[1][2], m[2][2]);
        z = std::atan2(m[0][1], m[0][0]);
    } else {
        x = std::atan2(-m[2][1], m[1][1]);
        z = 0;
    }
    return glm::degrees(glm::vec3(x, y, z));
}

void Object3D::rotate(const glm::vec3& localAxis, float degrees) {
    // Multiplying on the right turns about the node's own axis; normalizing stops rounding errors
    // from building up over many turns.
    orientation_ = glm::normalize(orientation_ * glm::angleAxis(glm::radians(degrees), glm::normalize(localAxis)));
    eulerValid_ = false;
}

void Object3D::setOrientation(const glm::quat& q) {
    orientation_ = q;
    eulerValid_ = false;
}

glm::mat4 Object3D::localMatrix() const {
    return glm::scale(glm::translate(glm::mat4(1.0f), position_) * glm::mat4_cast(orientation_), scale_);
}

glm::mat4 Object3D::worldMatrix() const {
    return parent_ ? parent_->worldMatrix() * localMatrix() : localMatrix();
}

bool Object3D::visibleInTree() const {
    for (const Object3D* o = this; o; o = o->parent_)
        if (!o->visible_) return false;
    return true;
}

void Object3D::setAnimator(std::unique_ptr<Animator> animator) { animator_ = std::move(animator); }

void Object3D::stopAnimation(bool recursive) {
    if (animator_) animator_->stop();
    if (recursive)
        for (auto& c : children_) c->stopAnimation(true);
}

bool Object3D::playLabel(const std::string& label, bool loop, int blendFrames) {
    bool played = animator_ && animator_->play(label, loop ? Animator::Mode::Loop : Animator::Mode::Once, blendFrames);
    // The recursive call stands left of ||, so children are asked even when an animator has
    // already taken the label.
    for (auto& c : children_) played = c->playLabel(label, loop, blendFrames) || played;
    return played;
}

void Object3D::gotoFrame(int frame) {
    if (animator_) animator_->gotoAndStop(frame);
    for (auto& c : children_) c->gotoFrame(frame);
}

void Object3D::addLabel(const std::string& label, int first, int last) {
    if (animator_) animator_->addLabel(label, first, last);
}

std::string Object3D::currentLabel() const { return animator_ ? animator_->currentLabel() : std::string(); }

void Object3D::update() {
    if (animator_) animator_->advance();
    // A copy: an animation notice never runs here, but a subclass might change the children.
    auto children = children_;
    for (auto& c : children) c->update();
}

void Object3D::dispose() {
    // A second call ends here, also one that comes back in while the node is being taken apart.
    if (lifetime_.ended()) return;
    lifetime_.end();
    removeFromParent();
    animator_.reset();
    auto children = std::move(children_);
    children_.clear();
    for (auto& c : children) {
        // With the pointer cleared, the child's own dispose() finds no parent to detach from.
        c->parent_ = nullptr;
        c->dispose();
    }
}

}  // namespace platform
