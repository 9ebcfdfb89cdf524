/*
 * Stores an orthographic box and a viewpoint, and builds the matrices from them on each call, so a
 * setter needs no update step.
 */
#include "platform/scene3d/Camera3D.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

void Camera3D::setOrthographic(float left, float right, float bottom, float top, float near, float far) {
    left_ = left;
    right_ = right;
    bottom_ = bottom;
    top_ = top;
    near_ = near;
    far_ = far;
}

void Camera3D::lookAt(const glm::vec3& target, const glm::vec3& up) {
    target_ = target;
    up_ = up;
}

glm::mat4 Camera3D::viewMatrix() const { return glm::lookAtLH(position_, target_, up_); }

// Depth from near (-1) to far (+1) in clip space, as GL wants it.
glm::mat4 Camera3D::projectionMatrix() const { return glm::orthoLH_NO(left_, right_, bottom_, top_, near_, far_); }

// The y axis is flipped because pixels count downwards: in an 800 by 600 viewport, the centre of
// the box lands at (400, 300) with depth 0.5.
glm::vec3 Camera3D::project(const glm::vec3& world, float viewportWidth, float viewportHeight) const {
    glm::vec4 clip = viewProjection() * glm::vec4(world, 1.0f);
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {(ndc.x + 1) * 0.5f * viewportWidth, (1 - ndc.y) * 0.5f * viewportHeight, (ndc.z + 1) * 0.5f};
}

}  // namespace platform
