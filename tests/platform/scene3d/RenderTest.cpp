/*
 * Renders a small two-bone model into an off-screen 100 × 100 back buffer and compares chosen
 * pixels with the colours expected there. The fixture loads the model into a scene and aims the
 * camera; draw() then clears, sets render states, renders and reads the pixels back, and its two
 * flags let a test keep the earlier picture or its own states. Because the pixel tests share one
 * projection, a scene position turns into a pixel by simple arithmetic. The last test needs no
 * context and checks only the numbers a camera projects.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/DisplayTree.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Animator.h"
#include "platform/scene3d/ModelLoader3D.h"
#include "platform/scene3d/Scene3D.h"
#include "support/ModelFixtures.h"

using namespace platform;

namespace {

// A 100 × 100 back buffer looking straight at the model: two scene units per pixel, so scene x
// maps to column (x + 100) / 2 and scene y to row (150 - y) / 2.
constexpr int SIZE = 100;
// The colour that gpu->clear(0, 0, 0, 1) leaves, as ARGB with full alpha, so a pixel equal to it
// normally means nothing was drawn there.
constexpr std::uint32_t BLACK = 0xFF000000;

// Members are built in the order written and destroyed in reverse. model must stand before mesh
// and material, which are references into it; assigning another model would leave both pointing at
// the old one's parts.
struct RenderTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::unique_ptr<GpuContext> gpu = GpuContext::createHeadless(SIZE, SIZE);
    Scene3D scene;
    Camera3D camera;
    std::shared_ptr<Model3D> model = ModelLoader3D::parse(testsupport::twoBoneModelZip(), "USAGI_TEST");
    Mesh3D& mesh = model->requireMesh("mesh");
    Material3D& material = mesh.requireMaterial("usagi-material");

    void SetUp() override {
        camera.setOrthographic(-100, 100, -50, 150, 0, 1000);
        camera.setPosition({0, 0, -500});
        camera.lookAt({0, 0, 0});
        scene.addChild(model);
    }

    // clear = false keeps both colour and depth from the draw before, which the equal-depth check
    // relies on. states = false keeps the culling and depth test the caller has set, which
    // setRenderStates() would otherwise overwrite.
    BitmapData draw(bool clear = true, bool states = true) {
        if (clear) gpu->clear(0, 0, 0, 1);
        if (states) Scene3D::setRenderStates(*gpu);
        scene.render(*gpu, camera);
        return gpu->readBackBuffer();
    }
};

// Centres of the lower box's front face quadrants (columns 45..55, rows 50..75).
constexpr int LEFT = 47, RIGHT = 53, TOP = 56, BOTTOM = 69;

// Left and right colours differ, and so do top and bottom, so a mirrored or upside-down picture
// fails. Column 47 has its centre at 47.5, which is scene x = -5, and row 56 at 56.5, which is y =
// 37: the upper left of a box spanning x -10..10 and y 0..50.
TEST_F(RenderTest, TheTexturedFrontShowsThroughTheCameraTheRightWayRound) {
    BitmapData px = draw();
    EXPECT_EQ(px.getPixel32(LEFT, TOP), testsupport::TEXTURE_TOP_LEFT);
    EXPECT_EQ(px.getPixel32(RIGHT, TOP), testsupport::TEXTURE_TOP_RIGHT);
    EXPECT_EQ(px.getPixel32(LEFT, BOTTOM), testsupport::TEXTURE_BOTTOM_LEFT);
    EXPECT_EQ(px.getPixel32(RIGHT, BOTTOM), testsupport::TEXTURE_BOTTOM_RIGHT);
    EXPECT_EQ(px.getPixel32(40, 60), BLACK);
    EXPECT_EQ(px.getPixel32(60, 60), BLACK);
    EXPECT_EQ(scene.drawCalls(), 1u);
}

TEST_F(RenderTest, ALabelledAnimationAtAGivenFramePosesTheSkinnedSilhouette) {
    // Samples 13 rows by 9 columns, so character i of a line is column 40 + 5i. Column 55 and row
    // 75 stay empty in the upright pose because their centres, 55.5 and 75.5, fall just past the
    // edges.
    auto silhouette = [](const BitmapData& px) {
        std::string rows;
        for (int row = 20; row <= 80; row += 5) {
            for (int col = 40; col <= 80; col += 5) rows += px.getPixel32(col, row) == BLACK ? '.' : '#';
            rows += '\n';
        }
        return rows;
    };
    // Upright: a bar from row 25 to row 75 in columns 45..55 (samples every 5 pixels; a pixel
    // counts when its centre is inside).
    EXPECT_EQ(silhouette(draw()),
              ".........\n"
              ".##......\n"
              ".##......\n"
              ".##......\n"
              ".##......\n"
              ".##......\n"
              ".##......\n"
              ".##......\n"
              ".##......\n"
              ".##......\n"
              ".##......\n"
              ".........\n"
              ".........\n");
    // "bend" played for 60 frames: the top half lies to the right, rows 45..55, columns 50..75.
    ASSERT_TRUE(mesh.animator()->play("bend", Animator::Mode::Once));
    // Each update() moves the animation on by one frame, so 60 calls after play() end exactly on
    // frame 60.
    for (int i = 0; i < 60; ++i) scene.update();
    EXPECT_EQ(mesh.animator()->currentFrame(), 60);
    EXPECT_EQ(silhouette(draw()),
              ".........\n"
              ".........\n"
              ".........\n"
              ".........\n"
              ".........\n"
              "..#####..\n"
              ".######..\n"
              ".##......\n"
              ".##......\n"
              ".##......\n"
              ".##......\n"
              ".........\n"
              ".........\n");
    // Half way (frame 30): the top half at 45 degrees; its far corner near (35, 85) in scene units.
    mesh.animator()->gotoAndStop(30);
    // The three pixels tell the half-way pose from both end poses. (65, 40) is scene (31, 69),
    // which the tilted half reaches but neither end pose does; (50, 26) is (1, 97), inside the
    // upright bar; (72, 52) is (45, 45), inside the fully bent one.
    BitmapData half = draw();
    EXPECT_NE(half.getPixel32(65, 40), BLACK);
    EXPECT_EQ(half.getPixel32(50, 26), BLACK);
    EXPECT_EQ(half.getPixel32(72, 52), BLACK);
}

TEST_F(RenderTest, TheTintAndTheUvOffsetChangeThePixels) {
    // The tint multiplies each channel of the texture: red 255 × 0.5 is 127.5, so 0x80 is
    // expected, and blue 255 × 0.25 is 63.75, so 0x40.
    material.colorTintFilter().setColor(0.5f, 1.0f, 0.25f, 1.0f);
    BitmapData tinted = draw();
    // Allows one step of difference per channel, alpha included, since a value such as 127.5 may
    // round either way.
    auto near = [](std::uint32_t got, std::uint32_t want) {
        for (int shift : {0, 8, 16, 24}) {
            int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
            if (std::abs(a - b) > 1) return false;
        }
        return true;
    };
    EXPECT_TRUE(near(tinted.getPixel32(LEFT, TOP), 0xFF800000)) << std::hex << tinted.getPixel32(LEFT, TOP);
    EXPECT_TRUE(near(tinted.getPixel32(RIGHT, BOTTOM), 0xFF800000 | 0xFF00)) << std::hex << tinted.getPixel32(RIGHT, BOTTOM);
    EXPECT_TRUE(near(tinted.getPixel32(LEFT, BOTTOM), 0xFF000040)) << std::hex << tinted.getPixel32(LEFT, BOTTOM);
    // White multiplies by one, so the exact comparisons below see plain texture colours again.
    material.colorTintFilter().setArgb(0xFFFFFFFF);

    TextureMapFilter& map = *material.textureMapFilter();
    struct Case {
        float u, v;
        std::uint32_t topLeft;
    };
    // Offsets are fractions of the texture, which repeats: 0.5 brings the opposite half into view,
    // 1.0 changes nothing, and -0.5 lands on the same half as 0.5. Each pair replaces the one
    // before rather than adding to it.
    for (Case c : {Case{0.5f, 0.0f, testsupport::TEXTURE_TOP_RIGHT}, Case{0.0f, 0.5f, testsupport::TEXTURE_BOTTOM_LEFT},
                   Case{0.5f, 0.5f, testsupport::TEXTURE_BOTTOM_RIGHT}, Case{1.0f, 1.0f, testsupport::TEXTURE_TOP_LEFT},
                   Case{-0.5f, 1.0f, testsupport::TEXTURE_TOP_RIGHT}}) {
        map.setUvOffset(c.u, c.v);
        EXPECT_EQ(draw().getPixel32(LEFT, TOP), c.topLeft) << c.u << ", " << c.v;
    }
}

TEST_F(RenderTest, BackFacesAreCulledAndTheNearerModelWinsAtLessOrEqualDepth) {
    // Without the depth test the back face, drawn after the front one, would show mirrored;
    // back-face culling drops it.
    gpu->clear(0, 0, 0, 1);
    Scene3D::setRenderStates(*gpu);
    // Switched off after setRenderStates(), and draw(false, false) keeps it so, leaving culling
    // alone to remove the back face.
    gpu->setDepthTest(false);
    EXPECT_EQ(draw(false, false).getPixel32(LEFT, TOP), testsupport::TEXTURE_TOP_LEFT);
    gpu->clear(0, 0, 0, 1);
    // The depth test is still off, so with culling gone too the face drawn last wins.
    gpu->setCulling(Culling::None);
    EXPECT_EQ(draw(false, false).getPixel32(LEFT, TOP), testsupport::TEXTURE_TOP_RIGHT) << "the back face, seen from behind";
    // render() leaves the caller's states alone.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    // A second model behind the first, shifted right, drawn after it: the nearer one stays in front.
    auto behind = ModelLoader3D::parse(testsupport::twoBoneModelZip(), "USAGI_BEHIND");
    // The camera looks along +z, so z = 100 is farther away, and 6 units are 3 columns: this box
    // covers columns 48..58. Column 57 therefore belongs to it alone, while column 53 is covered
    // by both models.
    behind->setPosition({6, 0, 100});
    behind->requireMesh("mesh").requireMaterial("usagi-material").textureMapFilter()->setUvOffset(0.5f, 0.5f);
    scene.addChild(behind);
    BitmapData both = draw();
    EXPECT_EQ(both.getPixel32(RIGHT, TOP), testsupport::TEXTURE_TOP_RIGHT) << "the front model covers the one behind";
    EXPECT_EQ(both.getPixel32(57, TOP), testsupport::TEXTURE_BOTTOM_LEFT) << "the model behind shows beside it";

    // Less-or-equal: drawing the same surface again at the same depth replaces its colour.
    draw();
    // The next draw keeps the depth of the one before. A strict less test would reject the
    // repeated surface and leave column 47 red; that column lies left of the model behind, so this
    // model alone decides it.
    material.colorTintFilter().setColor(0, 0, 1, 1);
    BitmapData again = draw(false);
    EXPECT_EQ(again.getPixel32(LEFT, BOTTOM), testsupport::TEXTURE_BOTTOM_LEFT);
    EXPECT_EQ(again.getPixel32(LEFT, TOP), BLACK) << "red tinted blue is black, drawn over at equal depth";

    // Hidden models draw nothing.
    model->hide();
    behind->hide();
    EXPECT_EQ(draw().getPixel32(LEFT, TOP), BLACK);
    // drawCalls() tells of the latest render, not of a running total: earlier renders in this test
    // did draw.
    EXPECT_EQ(scene.drawCalls(), 0u);
}

TEST_F(RenderTest, ANewContextGetsItsTexturesAndBuffersAgain) {
    draw();
    // Nothing is loaded again here, so the same scene and model must supply the new context with
    // their textures and buffers. drain() runs the loop's pending work before the next draw.
    gpu->simulateContextLoss();
    loop.drain();
    BitmapData px = draw();
    EXPECT_EQ(px.getPixel32(LEFT, TOP), testsupport::TEXTURE_TOP_LEFT);
    EXPECT_EQ(px.getPixel32(RIGHT, BOTTOM), testsupport::TEXTURE_BOTTOM_RIGHT);
}

TEST_F(RenderTest, TheSceneDrawsBetweenTheTwoDisplayTreesInTheRenderOrder) {
    auto backRoot = std::make_shared<Sprite>();
    auto frontRoot = std::make_shared<Sprite>();
    backRoot->addChild(std::make_shared<Quad>(SIZE, SIZE, 0x0000FF));
    // The badge covers columns 40..49 and rows 52..61, so at (45, 56) all three layers overlap,
    // while column 53 keeps the model in view.
    auto badge = frontRoot->addChild(std::make_shared<Quad>(10, 10, 0x00FF00));
    badge->setPosition(40, 52);  // over the lower box's top-left quadrant
    DisplayTree back(gpu.get(), backRoot, Rectangle(0, 0, SIZE, SIZE));
    DisplayTree front(gpu.get(), frontRoot, Rectangle(0, 0, SIZE, SIZE));
    back.start();
    front.start();
    for (int i = 0; i < 2; ++i) {  // twice: whatever one layer leaves bound must not upset the next
        gpu->clear(0, 0, 0, 1);
        // With the depth test off, draw order alone stacks the flat layers. The states set for the
        // scene stay in force after render(), so they have to be switched off again before the
        // front tree.
        gpu->setCulling(Culling::None);
        gpu->setDepthTest(false);
        back.render();
        Scene3D::setRenderStates(*gpu);
        scene.render(*gpu, camera);
        gpu->setCulling(Culling::None);
        gpu->setDepthTest(false);
        front.render();
    }
    BitmapData px = gpu->readBackBuffer();
    EXPECT_EQ(px.getPixel32(10, 10), 0xFF0000FFu) << "the background tree";
    EXPECT_EQ(px.getPixel32(RIGHT, BOTTOM), testsupport::TEXTURE_BOTTOM_RIGHT) << "the model over it";
    EXPECT_EQ(px.getPixel32(RIGHT, TOP), testsupport::TEXTURE_TOP_RIGHT);
    EXPECT_EQ(px.getPixel32(45, 56), 0xFF00FF00u) << "the foreground tree over the model";
}

TEST(GameCameraTest, OneUnitIsOnePixelAndTheOriginIsTheScreenCentre) {
    // A 360 × 640 screen: content scale 0.5, half height 320, half width 180, distance 750.
    const float hh = 320, hw = 180, d = 750;
    Camera3D cam;
    // The view is 360 units wide on 360 pixels, so x = 100 lands at 180 + 100 = 280.
    cam.setOrthographic(-hw, hw, -hh, hh, 0, 2 * d);
    // The factors are angles in radians, about 0.730 and 0.841, which puts the camera near (0,
    // 547, -631). That is about 835 from the origin, between the planes at 0 and 1500, so the
    // origin's depth falls inside 0..1.
    cam.setPosition({0, d * std::asin(1 / 1.5f), -d * std::acos(1 / 1.5f)});
    cam.lookAt({0, 0, 0});
    glm::vec3 o = cam.project({0, 0, 0}, 360, 640);
    EXPECT_NEAR(o.x, 180, 1e-3);
    EXPECT_NEAR(o.y, 320, 1e-3);
    EXPECT_GT(o.z, 0);
    EXPECT_LT(o.z, 1);
    EXPECT_NEAR(cam.project({100, 0, 0}, 360, 640).x, 280, 1e-3) << "+x is to the right";
    // The camera looks down at a slant, so moving 100 towards it along z also moves the point down
    // the screen, from 320 to about 385.
    EXPECT_GT(cam.project({0, 0, -100}, 360, 640).y, 320) << "nearer the camera is lower on the screen";
    EXPECT_LT(cam.project({0, 100, 0}, 360, 640).y, 320) << "up is up";
    EXPECT_LT(cam.project({0, 0, -100}, 360, 640).z, o.z) << "and nearer in depth";
}

}  // namespace
