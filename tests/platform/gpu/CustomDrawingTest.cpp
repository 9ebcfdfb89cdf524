// What the game's own GPU effects build on: shader filters with extra textures and constants,
// display objects with their own buffers and program, textures that repeat.
#include <epoxy/gl.h>

#include "RenderFixture.h"
#include "platform/display/FragmentFilter.h"
#include "platform/display/Painter.h"
#include "platform/gpu/GpuBuffer.h"
#include "platform/gpu/ProgramCache.h"

using namespace platform;
using namespace rendertest;

namespace {

// Adds an extra texture's colour to the input scaled by a constant; records what its pass saw.
class AddTextureFilter : public FragmentFilter {
public:
    explicit AddTextureFilter(std::shared_ptr<Texture> extra) : extra_(std::move(extra)) {}
    float gain = 0.5f;
    // A copy of the latest pass, kept so that the test can read its numbers after frame() has
    // returned.
    Pass seen;

protected:
    std::shared_ptr<Program> program(int) override {
        return cachedProgram("AddTextureFilter", R"(#version 300 es
precision highp float;
in vec2 v_texCoords;
in vec4 v_color;
uniform sampler2D u_texture;
uniform sampler2D u_extra;
uniform float u_gain;
out vec4 fragColor;
void main() {
    vec4 c = texture(u_texture, v_texCoords) * u_gain;
    fragColor = (c + texture(u_extra, vec2(0.5)) * c.a) * v_color;
}
)");
    }
    void activate(const Pass& pass, Program& p) override {
        seen = pass;
        // The unit bound here and the number given to u_extra must agree. It is 1 because the
        // filter's input needs a unit of its own.
        extra_->root()->gpu()->bind(1, false, false);
        p.setInt("u_extra", 1);
        p.setFloat("u_gain", gain);
    }

private:
    std::shared_ptr<Texture> extra_;
};

// The 30x20 quad gets a 32x32 input, so the used part of it is 30/32 = 0.9375 across and 20/32 =
// 0.625 down. Both fractions are exact in binary. The bounds still describe the object itself, not
// the padded input.
TEST_F(RenderFixture, OwnShaderFiltersGetPaddedInputExtraTexturesAndConstants) {
    auto quad = root->addChild(std::make_shared<Quad>(30, 20, 0xFF0000));
    quad->setPosition(10, 10);
    auto blue = Texture::fromColor(4, 4, 0xFF0000FF);
    auto filter = std::make_shared<AddTextureFilter>(blue);
    quad->setFilter(filter);
    BitmapData shot = frame();
    EXPECT_EQ(filter->seen.inputWidth, 32);
    EXPECT_EQ(filter->seen.inputHeight, 32) << "input sides are powers of two";
    EXPECT_DOUBLE_EQ(filter->seen.uv.width, 30.0 / 32);
    EXPECT_DOUBLE_EQ(filter->seen.uv.height, 20.0 / 32);
    EXPECT_EQ(filter->seen.bounds, Rectangle(10, 10, 30, 20));
    // Red (1, 0, 0, 1) times the gain of 0.5 is (0.5, 0, 0, 0.5). Opaque blue times that alpha
    // adds (0, 0, 0.5, 0.5), which gives opaque (0.5, 0, 0.5), about 128 per channel.
    EXPECT_TRUE(near(at(shot, 20, 20), {128, 0, 128}, 3));
    EXPECT_TRUE(near(at(shot, 45, 20), {0, 0, 0}));
    EXPECT_NE(ProgramCache::current().get("AddTextureFilter"), nullptr) << "kept in the cache by name";
}

// A display object with its own vertex and index buffers and a program from the cache, which
// makes its buffers again after the context was created anew.
class OwnMesh : public DisplayObject {
public:
    // A context must be current when the object is made, as the pointer is used unchecked. The
    // listener only counts notices; render() decides about new buffers by asking vertices_.lost().
    OwnMesh() {
        GpuContext::current()->addEventListener(GpuContext::CONTEXT_CREATED, this, [this](Event&) { rebuilt++; });
    }
    ~OwnMesh() override {
        // The listener captures this, so it must not outlive the object. The context may already
        // be gone by now, hence the check.
        if (GpuContext::current()) GpuContext::current()->removeEventListener(GpuContext::CONTEXT_CREATED, this);
    }
    int rebuilt = 0;
    Rectangle getBounds(const DisplayObject* space) const override { return transformedBounds({0, 0, 20, 20}, space); }
    void render(Painter& painter) override {
        // Batched siblings from earlier in the tree have to be drawn first, or they could land on
        // top of this mesh.
        painter.finishMeshBatch();
        auto program = painter.programs().getOrCreate("OwnMesh", [] {
            return std::make_shared<Program>(
                "layout(location = 0) in vec2 a_position; uniform mat4 u_mvp;"
                "void main() { gl_Position = u_mvp * vec4(a_position, 0.0, 1.0); }",
                "uniform vec4 u_color; out vec4 c; void main() { c = u_color; }", "OwnMesh");
        });
        // True before the first upload as well as after a context loss, so one branch serves both.
        // The index buffer is filled along with the vertices and needs no check of its own.
        if (vertices_.lost()) {
            float v[] = {0, 0, 20, 0, 0, 20, 20, 20};
            // Corners 1 and 2 are the shared diagonal of the two triangles.
            std::uint16_t i[] = {0, 1, 2, 1, 3, 2};
            vertices_.upload(v, sizeof v);
            indices_.upload(i, sizeof i);
            ++uploads;
        }
        program->activate();
        program->setMat4("u_mvp", painter.mvpMatrix().data());
        // Colour is premultiplied: at alpha 0.5 this is (0, 0.5, 0, 0.5).
        float color[4] = {0, float(painter.state().alpha), 0, float(painter.state().alpha)};
        program->setVec4("u_color", color);
        painter.applyBlendMode();
        vertices_.bind();
        glEnableVertexAttribArray(0);
        // The null pointer is an offset into the vertex buffer bound at this moment, so
        // vertices_.bind() has to come first. The same holds for the indices and glDrawElements.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        indices_.bind();
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        // This draw bypasses the painter's batches, so it has to be reported for the frame's
        // statistics.
        painter.countDrawCall(1);
        // Program, buffers and attributes were changed behind the painter's back; what it
        // remembers of them no longer holds.
        painter.invalidateCaches();
    }
    int uploads = 0;

private:
    GpuBuffer vertices_{GpuBuffer::Kind::Vertex};
    GpuBuffer indices_{GpuBuffer::Kind::Index};
};

TEST_F(RenderFixture, ObjectsWithTheirOwnBuffersDrawInTheTreeAndSurviveAContextLoss) {
    auto before = root->addChild(std::make_shared<Quad>(10, 10, 0xFF0000));
    auto mesh = root->addChild(std::make_shared<OwnMesh>());
    mesh->setPosition(40, 40);
    // The 20x20 mesh now covers pixels 40 to 79 both ways, so (79, 79) is its last corner.
    mesh->setScale(2);
    auto after = root->addChild(std::make_shared<Quad>(10, 10, 0x0000FF));
    after->setX(80);
    BitmapData shot = frame();
    EXPECT_TRUE(near(at(shot, 60, 60), {0, 255, 0}));
    EXPECT_TRUE(near(at(shot, 79, 79), {0, 255, 0})) << "the tree's transform applies";
    EXPECT_TRUE(near(at(shot, 5, 5), {255, 0, 0}));
    EXPECT_TRUE(near(at(shot, 85, 5), {0, 0, 255})) << "the painter takes over again after the object";
    // The mesh splits the two quads into separate batches: red, mesh, blue.
    EXPECT_EQ(tree.frameStats().drawCalls, 3);
    gpu->simulateContextLoss();
    // Checked before the next frame, since the notice arrives during the simulated loss, while the
    // second upload waits for render().
    EXPECT_EQ(mesh->rebuilt, 1);
    shot = frame();
    EXPECT_TRUE(near(at(shot, 60, 60), {0, 255, 0}));
    EXPECT_EQ(mesh->uploads, 2);
}

TEST_F(RenderFixture, RepeatingTexturesWrapTexCoordsBeyondOne) {
    TextureOptions repeat;
    repeat.repeat = true;
    auto checker = picture(2, 2, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; }, repeat);
    auto image = root->addChild(std::make_shared<Image>(checker));
    // Smoothing would blur the texel borders that the loop below checks pixel by pixel.
    image->setSmoothing(false);
    image->setSize(16, 16);
    // Four repeats across and down, shifted by half a texture.
    image->setTexCoords(0, 0.5, 0);
    // From 0.5 to 4.5 is four textures, or 8 texels, over 16 pixels. The corners run top-left,
    // top-right, bottom-left, bottom-right.
    image->setTexCoords(1, 4.5, 0);
    image->setTexCoords(2, 0.5, 4);
    image->setTexCoords(3, 4.5, 4);
    BitmapData shot = frame();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // A texel covers 2 pixels; the half-texture shift moves the pattern by one texel.
            bool white = ((x / 2 + 1) + y / 2) % 2;
            // Pixel (0, 0) samples u = 0.625, which is texel 1 of row 0: white, as (0 + 1 + 0) % 2
            // = 1 says.
            ASSERT_TRUE(near(at(shot, x, y), white ? Rgb{255, 255, 255} : Rgb{0, 0, 0})) << x << "," << y;
        }
}

}  // namespace
