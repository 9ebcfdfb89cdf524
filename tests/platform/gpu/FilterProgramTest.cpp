// Filters the water needs: an input read without filtering (one cell, one texel), a program
// with a vertex stage of its own that carries per-vertex data of the filter's, and an image's
// own texture read as the input instead of a copy of it.
#include <epoxy/gl.h>

#include "RenderFixture.h"
#include "platform/display/FragmentFilter.h"
#include "platform/gpu/GpuBuffer.h"
#include "platform/gpu/ProgramCache.h"
#include "support/TestSupport.h"

using namespace platform;
using namespace rendertest;

namespace {

// Reads the input a quarter texel to the right of each pixel's centre.
class QuarterTexelFilter : public FragmentFilter {
protected:
    std::shared_ptr<Program> program(int) override {
        return cachedProgram("QuarterTexelFilter", R"(#version 300 es
precision highp float;
in vec2 v_texCoords;
in vec4 v_color;
uniform sampler2D u_texture;
uniform float u_shift;
out vec4 fragColor;
void main() { fragColor = texture(u_texture, v_texCoords + vec2(u_shift, 0.0)) * v_color; }
)");
    }
    void activate(const Pass& pass, Program& p) override { p.setFloat("u_shift", 0.25f / float(pass.inputWidth)); }
};

// Colours the object by a number per corner that its own vertex shader passes on: 0 at the
// left corners, 1 at the right ones.
class CornerValueFilter : public FragmentFilter {
public:
    CornerValueFilter() : buffer_(GpuBuffer::Kind::Vertex) {}

protected:
    std::shared_ptr<Program> program(int) override {
        return cachedProgram("CornerValueFilter", R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texCoords;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_corner;
uniform mat4 u_mvp;
out vec2 v_texCoords;
out float v_corner;
void main() {
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    v_texCoords = a_texCoords;
    v_corner = a_corner;
}
)",
                             R"(#version 300 es
precision highp float;
in vec2 v_texCoords;
in float v_corner;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
    float a = texture(u_texture, v_texCoords).a;
    fragColor = vec4(1.0 - v_corner, 0.0, v_corner, 1.0) * a;
}
)");
    }
    void activate(const Pass&, Program&) override {
        // Corners in the pass's order: top-left, top-right, bottom-left, bottom-right.
        const float corners[4] = {0, 1, 0, 1};
        buffer_.upload(corners, sizeof corners);
        buffer_.bind();
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
    }

private:
    GpuBuffer buffer_;
};

TEST_F(RenderFixture, AFilterReadsItsInputWithoutFilteringWhenAskedTo) {
    // Black and white columns one pixel wide.
    for (int x = 0; x < 8; ++x) root->addChild(std::make_shared<Quad>(1, 8, x % 2 ? 0xFFFFFF : 0x000000))->setX(8 + x);
    auto filter = std::make_shared<QuarterTexelFilter>();
    root->setFilter(filter);
    EXPECT_TRUE(filter->textureSmoothing()) << "bilinear unless asked";
    BitmapData smooth = frame();
    EXPECT_TRUE(near(at(smooth, 8, 4), {64, 64, 64}, 4)) << "a quarter of the white neighbour mixed in";
    filter->setTextureSmoothing(false);
    BitmapData nearest = frame();
    EXPECT_TRUE(near(at(nearest, 8, 4), {0, 0, 0})) << "the cell itself";
    EXPECT_TRUE(near(at(nearest, 9, 4), {255, 255, 255}));
}

TEST_F(RenderFixture, AFilterProgramMayHaveItsOwnVertexStageWithPerVertexData) {
    auto quad = root->addChild(std::make_shared<Quad>(64, 16, 0xFFFFFF));
    quad->setPosition(16, 40);
    quad->setFilter(std::make_shared<CornerValueFilter>());
    BitmapData shot = frame();
    Rgb left = at(shot, 17, 48), middle = at(shot, 48, 48), right = at(shot, 78, 48);
    EXPECT_GT(left.r, 240);
    EXPECT_LT(left.b, 15);
    EXPECT_TRUE(near(middle, {128, 0, 128}, 6)) << "interpolated across";
    EXPECT_GT(right.b, 240);
    EXPECT_TRUE(near(at(shot, 8, 48), {0, 0, 0})) << "nothing outside the object";
    auto cached = ProgramCache::current().get("CornerValueFilter");
    EXPECT_NE(cached, nullptr);
    gpu->screenshot(testsupport::screenshotPath("filter-own-vertex-stage.png").string());
}

// A filter that may read an image's texture as it is draws what it draws from a copy, with one
// target switch fewer; an image that is scaled, or a filter with padding, is still copied.
TEST_F(RenderFixture, AFilterReadsAnUnscaledImagesOwnTextureInsteadOfACopy) {
    auto texture = picture(24, 20, [](int x, int y) { return 0xFF000000u | unsigned(x * 10) << 16 | unsigned(y * 12) << 8 | 0x40u; });
    auto image = root->addChild(std::make_shared<Image>(texture));
    image->setPosition(10, 12);
    auto filter = std::make_shared<QuarterTexelFilter>();
    image->setFilter(filter);
    struct Case {
        const char* what;
        double scale;
        double padding;
        // Whether the direct read saves a switch.
        bool saves;
    };
    const Case cases[] = {
        {"unscaled", 1, 0, true},
        {"scaled", 1.5, 0, false},
        {"padded", 1, 2, false},
    };
    for (const auto& c : cases) {
        image->setScale(c.scale);
        filter->setPadding(c.padding);
        filter->setReadsTextureDirectly(false);
        const BitmapData copied = frame();
        const int copySwitches = tree.frameStats().renderTargetChanges;
        filter->setReadsTextureDirectly(true);
        const BitmapData direct = frame();
        const int directSwitches = tree.frameStats().renderTargetChanges;
        EXPECT_EQ(directSwitches < copySwitches, c.saves) << c.what << ": " << directSwitches << " vs " << copySwitches;
        // The last column reads past the picture's edge: a copy has transparency there, the
        // texture itself holds its edge.
        const int edge = int(10 + 24 * c.scale) - 1;
        for (int y = 0; y < H; y += 3)
            for (int x = 0; x < W; ++x)
                if (x != edge) {
                    ASSERT_TRUE(near(at(direct, x, y), at(copied, x, y), 2)) << c.what << " " << x << "," << y;
                }
    }
}

}  // namespace
