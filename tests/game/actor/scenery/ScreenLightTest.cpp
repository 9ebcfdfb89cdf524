// The screen light: a ray every fourth step that widens, fades and goes after about 200 steps,
// and rays that drift across and in depth with the world's scroll, wrapping in their band.
#include <gtest/gtest.h>

#include <cmath>

#include "core/AppInfo.h"
#include "game/actor/scenery/ScreenLight.h"
#include "utils/MathEx.h"
#include "../ViewFixture.h"

using namespace rabbit;

namespace {

class ScreenLightTest : public testsupport::ViewFixture {
protected:
    ScreenLightTest() { MathEx::setRandomSource([] { return 0.5; }); }
};

TEST_F(ScreenLightTest, ARayComesEveryFourthStepWidensFadesAndGoesAfterAboutTwoHundredSteps) {
    auto& light = add(std::make_unique<ScreenLight>());
    EXPECT_EQ(light.graphic().blendMode(), "CUSTOM_ADD");
    EXPECT_TRUE(light.rays().empty());
    manager.run();
    ASSERT_EQ(light.rays().size(), 1u) << "the first at step 0";
    const ScreenLight::Light& first = light.rays()[0];
    // At the middle of every range: alpha 0.8 less 20 x the spread of 0.02, at depth 0.
    EXPECT_DOUBLE_EQ(first.image->alpha(), 0.8 - 0.4);
    EXPECT_DOUBLE_EQ(first.image->scaleX(), 0) << "its width starts at 0";
    EXPECT_DOUBLE_EQ(first.image->scaleY(), 4) << "a base length of 4 at depth 0";
    EXPECT_DOUBLE_EQ(first.image->rotation(), 0.5);
    EXPECT_DOUBLE_EQ(first.image->y(), -30);
    EXPECT_DOUBLE_EQ(first.size, 0.02);
    for (int n = 1; n < 4; ++n) manager.run();
    EXPECT_EQ(light.rays().size(), 1u);
    manager.run();
    EXPECT_EQ(light.rays().size(), 2u);
    // Widening by a spread that shrinks by 0.0002 a step, a ray's width falls below 0 after
    // about 200 steps; with one every fourth step about 50 stand at once.
    for (int n = 5; n < 400; ++n) manager.run();
    EXPECT_GE(light.rays().size(), 49u);
    EXPECT_LE(light.rays().size(), 52u);
    for (const auto& ray : light.rays()) EXPECT_GE(ray.size, 0);
}

TEST_F(ScreenLightTest, AScrollMovesEachRayByItsSpeedAcrossAndInDepthWrappingInItsBand) {
    auto& light = add(std::make_unique<ScreenLight>());
    manager.run();
    const ScreenLight::Light& ray = light.rays()[0];
    EXPECT_DOUBLE_EQ(ray.speed, 1.5);
    const double x = ray.image->x();
    manager.scroll(10, 40);
    // Across by (10 + 40 / 4) x 1.5, in depth by -40 x 1.5 / 500.
    EXPECT_NEAR(ray.image->x(), MathEx::repeat(x - 30 - light.left(), light.range()) + light.left(), 1e-9);
    EXPECT_NEAR(ray.depth, -0.12, 1e-12);
    manager.scroll(0, -1000);
    EXPECT_GE(ray.depth, -1);
    EXPECT_LT(ray.depth, 1);
    EXPECT_NEAR(ray.depth, MathEx::repeat(-0.12 + 3 + 1, 2) - 1, 1e-9);
    EXPECT_GE(ray.image->x(), light.left());
    EXPECT_LT(ray.image->x(), light.left() + light.range());
}

}  // namespace
