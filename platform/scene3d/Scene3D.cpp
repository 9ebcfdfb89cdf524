/*
 * Draws a tree of nodes with one unlit shader and passes frame steps on to it. render() prepares
 * the program, viewport and camera matrix, then drawTree() goes down from the root, parents before
 * children, and lets each mesh call back for its material settings before a part is drawn. The
 * vertex shader applies only the view-projection matrix, so the positions it receives count as
 * world positions. The caller sets the culling, depth and blend states beforehand.
 */
#include "platform/scene3d/Scene3D.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/gpu/GpuContext.h"
#include "platform/gpu/Program.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Model3D.h"

namespace platform {

namespace {

// Unlit: base colour × texture at (uv + offset) × tint.
constexpr const char* VERTEX_SHADER = R"(
in vec3 aPosition;
in vec2 aUv;
uniform mat4 uViewProjection;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* FRAGMENT_SHADER = R"(
in vec2 vUv;
uniform sampler2D uTexture;
uniform float uTextured;
uniform vec4 uColor;
uniform vec2 uUvOffset;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
    if (uTextured > 0.5) c *= texture(uTexture, vUv + uUvOffset);
    fragColor = c;
}
)";

}  // namespace

Scene3D::Scene3D() : root_(std::make_shared<Object3D>("scene")) {}
Scene3D::~Scene3D() = default;

void Scene3D::addChild(std::shared_ptr<Object3D> child) {
    if (!frameRateSet_) {
        // Looks only at the added node itself, not at models deeper below it. A rate set through
        // setFrameRate() also closes this choice, so later models don't change it.
        if (auto* model = dynamic_cast<Model3D*>(child.get()); model && model->frameRate() > 0) {
            frameRate_ = model->frameRate();
            frameRateSet_ = true;
        }
    }
    root_->addChild(std::move(child));
}

bool Scene3D::contains(const Object3D* node) const {
    // The root counts as contained; a null node does not.
    for (const Object3D* o = node; o; o = o->parent())
        if (o == root_.get()) return true;
    return false;
}

void Scene3D::update() { root_->update(); }

void Scene3D::setFrameRate(double fps) {
    frameRate_ = fps;
    frameRateSet_ = true;
}

void Scene3D::setRenderStates(GpuContext& context) {
    context.setCulling(Culling::Back);
    context.setDepthTest(true, CompareMode::LessEqual);
    // One and Zero write the shader's colour as it is, so alpha does not mix with what lies
    // behind.
    context.setBlendFactors(BlendFactor::One, BlendFactor::Zero);
}

void Scene3D::render(GpuContext& context, const Camera3D& camera) {
    // Reset before the early return, so a skipped render reports no draw calls.
    drawCalls_ = 0;
    if (!context.available()) return;
    // A program belongs to the context it was made on, so another context needs a new one.
    if (!program_ || program_->context() != &context)
        program_ = std::make_unique<Program>(VERTEX_SHADER, FRAGMENT_SHADER, "scene3d");
    context.setViewport(0, 0, context.backBufferWidth(), context.backBufferHeight());
    // The element buffer binding is part of a vertex array's state; one left bound by earlier
    // drawing would be changed by the calls below.
    glBindVertexArray(0);
    program_->activate();
    glm::mat4 vp = camera.viewProjection();
    program_->setMat4("uViewProjection", glm::value_ptr(vp));
    // Unit 0 is the one drawTree() binds textures to.
    program_->setInt("uTexture", 0);
    drawTree(context, *root_);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Scene3D::drawTree(GpuContext& context, Object3D& node) {
    // Returning here skips the whole subtree, so a hidden parent hides its children without
    // visibleInTree().
    if (!node.visible() || node.disposed()) return;
    if (auto* mesh = dynamic_cast<Mesh3D*>(&node)) {
        int positionLoc = program_->attributeLocation("aPosition");
        int uvLoc = program_->attributeLocation("aUv");
        mesh->draw(context, positionLoc, uvLoc, [&](const Material3D* m) {
            // A part without a material is drawn plain white; a material without a texture keeps
            // its tinted base colour.
            glm::vec4 color(1.0f);
            float textured = 0;
            glm::vec2 offset(0.0f);
            if (m) {
                color = m->baseColor() * m->colorTintFilter().color();
                if (const TextureMapFilter* map = m->textureMapFilter(); map && map->texture()) {
                    map->texture()->bind(context, 0);
                    textured = 1;
                    offset = map->uvOffset();
                }
            }
            program_->setVec4("uColor", glm::value_ptr(color));
            program_->setFloat("uTextured", textured);
            program_->setVec2("uUvOffset", offset.x, offset.y);
            ++drawCalls_;
        });
    }
    // The copied handles keep the children alive and the loop valid even if the list changes
    // during drawing.
    auto children = node.children();
    for (auto& c : children) drawTree(context, *c);
}

}  // namespace platform
