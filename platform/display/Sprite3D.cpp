/*
 * Draws flat sprites the ordinary way and others inside a 3D space pushed on the painter, with the
 * focal length setting the perspective.
 */
#include "platform/display/Sprite3D.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstring>

#include "platform/display/Painter.h"
#include "platform/display/Stage.h"

namespace platform {

std::array<float, 16> Sprite3D::transformationMatrix3D() const {
    // Each glm call multiplies on the right, so a point meets the steps in reverse: pivot, scale,
    // x turn, y turn, z turn, then position.
    glm::mat4 m(1.0f);
    m = glm::translate(m, glm::vec3(float(x()), float(y()), float(z_)));
    m = glm::rotate(m, float(rotation()), glm::vec3(0, 0, 1));
    m = glm::rotate(m, float(rotationY_), glm::vec3(0, 1, 0));
    m = glm::rotate(m, float(rotationX_), glm::vec3(1, 0, 0));
    m = glm::scale(m, glm::vec3(float(scaleX()), float(scaleY()), float(scaleZ_)));
    m = glm::translate(m, glm::vec3(-float(pivotX()), -float(pivotY()), -float(pivotZ_)));
    std::array<float, 16> out;
    std::memcpy(out.data(), glm::value_ptr(m), sizeof out);
    return out;
}

void Sprite3D::render(Painter& painter) {
    if (isFlat()) {
        Sprite::render(painter);
        return;
    }
    // The container drew us with our flat transform already applied: take it off again and
    // use the 3D one in its place.
    Matrix parentSpace = transformationMatrix().inverted();
    // The modelview is local then parent; putting the inverse of local in front leaves the parent
    // alone.
    parentSpace.concat(painter.state().modelview);
    painter.pushState();
    painter.state().modelview = parentSpace;
    Stage* s = stage();
    // Off a stage, assumes a field of view of 1 radian: a target 800 wide gives about 732.
    double focal = s ? s->focalLength() : painter.targetWidth() / (2 * std::tan(0.5));
    painter.push3DSpace(transformationMatrix3D(), focal);
    Sprite::render(painter);
    painter.pop3DSpace();
    painter.popState();
}

}  // namespace platform
