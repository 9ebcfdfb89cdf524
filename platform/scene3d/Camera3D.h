// Camera3D: an orthographic camera: a box of view space (left, right, bottom, top, near, far)
// seen from a position towards a target, in the scene's left-handed space (x right, y up).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform {

class Camera3D {
public:
    void setOrthographic(float left, float right, float bottom, float top, float near, float far);
    void setPosition(const glm::vec3& p) { position_ = p; }
    const glm::vec3& position() const { return position_; }
    void lookAt(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0));

    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    // Where a world point lands in a viewport of that size, in pixels from its top-left corner,
    // with the depth in [0, 1] as z (0 at the near plane).
    glm::vec3 project(const glm::vec3& world, float viewportWidth, float viewportHeight) const;

    float left() const { return left_; }
    float right() const { return right_; }
    float bottom() const { return bottom_; }
    float top() const { return top_; }
    float nearPlane() const { return near_; }
    float farPlane() const { return far_; }

private:
    float left_ = -1, right_ = 1, bottom_ = -1, top_ = 1, near_ = 0, far_ = 1;
    glm::vec3 position_{0, 0, -1};
    glm::vec3 target_{0, 0, 0};
    glm::vec3 up_{0, 1, 0};
};

}  // namespace platform
