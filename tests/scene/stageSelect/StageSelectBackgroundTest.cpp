// The area backgrounds: every layer's rate by area, the parallax at the ends of the map and past
// them, the clouds' loop, the moon's rise, brightening and reflection, the loop mover's counts
// and the choice of a background by area id; all built from each area's sample group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/display/Sprite.h"
#include "platform/runtime/EventLoop.h"
#include "scene/stageSelect/Area1Background.h"
#include "scene/stageSelect/Area2Background.h"
#include "scene/stageSelect/Area3Background.h"
#include "scene/stageSelect/Area4Background.h"
#include "scene/stageSelect/Area5Background.h"
#include "scene/stageSelect/LoopViewController.h"
#include "scene/stageSelect/StageSelectBackgroundFactory.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/stagemap/SampleStageSelectGroup.h"
#include "ui/design/DesignedSprite.h"

using namespace rabbit;

namespace {

// Exercises the area backgrounds without drawing them, by reading positions and alphas after a
// scroll. The tests that look at layers first build the area's sample group, then the background,
// call init, and from then on follow scrollByRate with one or more updates before reading
// anything. The scroll is a share of the area's width, 0 at the left end and 1 at the right, and
// values slightly outside are tried too. dispose comes last, while the sample group still exists.
// The factory test creates backgrounds without init, and the loop mover test needs no background.
struct LayerRate {
    const char* name;
    double rate;
};

class StageSelectBackgroundTest : public ::testing::Test {
protected:
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::SampleSystemGroup system;
};

TEST_F(StageSelectBackgroundTest, EveryAreaMovesItsLayersAtTheirRates) {
    // One area's expectations: width is the distance a layer of rate 1 travels over a full scroll,
    // x and y are where the background sprite itself stands, and layers is compared index by index
    // with the parts list.
    struct Area {
        const char* id;
        double width;
        double x, y;
        std::vector<LayerRate> layers;
    };
    // Islands and their shadows share a rate, so a shadow stays under its island. At rate 1 the
    // 0.6 row has moved 0.6 × 7600 = 4560 units and the highlight 760.
    const std::vector<LayerRate> area1 = {{"sprite_islands_2", 0.6},        {"sprite_islands_1", 0.4},  {"sprite_islands_3", 0.2},
                                          {"sprite_islands_shadow_2", 0.6}, {"sprite_islands_shadow_1", 0.4},
                                          {"sprite_islands_shadow_3", 0.2}, {"sprite_woods_1", 1},      {"sprite_tree_1", 1},
                                          {"sprite_woods_2", 0.9},          {"water", 1},               {"water_cover", 1},
                                          {"sky", 1},                       {"highlight", 0.1}};
    const std::vector<LayerRate> area3 = {
        {"sprite_islands_2", 0.6}, {"sprite_islands_1", 0.45}, {"sprite_islands_4", 0.3}, {"sprite_islands_3", 0.2},
        {"sprite_islands_shadow_2", 0.6}, {"sprite_islands_shadow_1", 0.45}, {"sprite_islands_shadow_4", 0.3},
        {"sprite_islands_shadow_3", 0.2}, {"sprite_woods_1", 1}, {"sprite_tree_1", 1}, {"sprite_woods_2", 0.9}, {"water", 1},
        {"water_cover", 1}, {"sky", 1}};
    // The second area: four island rows like the third, between its neighbours' rates, with the
    // first area's highlight.
    const std::vector<LayerRate> area2 = {
        {"sprite_islands_2", 0.6}, {"sprite_islands_1", 0.42}, {"sprite_islands_4", 0.3}, {"sprite_islands_3", 0.2},
        {"sprite_islands_shadow_2", 0.6}, {"sprite_islands_shadow_1", 0.42}, {"sprite_islands_shadow_4", 0.3},
        {"sprite_islands_shadow_3", 0.2}, {"sprite_woods_1", 1}, {"sprite_tree_1", 1}, {"sprite_woods_2", 0.9}, {"water", 1},
        {"water_cover", 1}, {"sky", 1}, {"highlight", 0.1}};
    // Here the width is 6000, so at full scroll rock01 ends 3600 units to the left, rock04 and the
    // back wall 2100.
    const std::vector<LayerRate> area4 = {{"rock01", 0.6},        {"rock02", 0.45},      {"rock03", 0.4},      {"rock04", 0.35},
                                          {"rockShadow01", 0.6},  {"rockShadow02", 0.45}, {"rockShadow03", 0.4}, {"rockShadow04", 0.35},
                                          {"frame1", 1},          {"frame2", 1},          {"frame3", 1},         {"backWall", 0.35},
                                          {"backWallShadow", 0.35}, {"background", 0.42}};
    const std::vector<LayerRate> area5 = {{"island1", 0.8},        {"island2", 0.6},        {"island6", 0.54},
                                          {"island4", 0.3},        {"island3", 0.15},       {"island5", 0.15},
                                          {"islandShadow1", 0.8},  {"islandShadow2", 0.6},  {"islandShadow6", 0.54},
                                          {"islandShadow4", 0.3},  {"islandShadow3", 0.15}, {"islandShadow5", 0.15},
                                          {"front1", 1},           {"front2", 1},           {"background", 0.43}};
    for (const Area& a : {Area{"AREA1", 7600, -120, -5, area1}, Area{"AREA2", 7600, -120, -5, area2},
                          Area{"AREA3", 7600, -120, -5, area3}, Area{"AREA4", 6000, -120, -5, area4},
                          Area{"AREA5", 6000, -120, 0, area5}}) {
        SCOPED_TRACE(a.id);
        testsupport::SampleStageSelectGroup group(a.id);
        auto made = StageSelectBackgroundFactory::create(a.id);
        made->init();
        auto* background = dynamic_cast<ParallaxBackground*>(made.get());
        ASSERT_TRUE(background);
        EXPECT_EQ(made->view().get(), background);
        EXPECT_TRUE(made->getRequieredAssetPromises().empty());
        EXPECT_EQ(background->scrollWidth(), a.width);
        EXPECT_EQ(background->bgSprite()->x(), a.x);
        EXPECT_EQ(background->bgSprite()->y(), a.y);
        const auto& parts = background->scrollPartsList();
        // The sizes have to agree before the loops, which index a.layers with the positions of
        // parts.
        ASSERT_EQ(parts.size(), a.layers.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(a.layers[i].name);
            EXPECT_EQ(parts[i].view(), background->bgSprite()->part(a.layers[i].name)) << "in the order they move";
            EXPECT_EQ(parts[i].scrollRateX(), a.layers[i].rate);
        }
        // Rate 0: every layer at its design place; 1: a rate-r layer r × width to the left; a bit
        // below 0 (pulled past the left end): slightly to the right; heights never change.
        for (double rate : {0.0, 1.0, 0.5, -0.02}) {
            // The rate sets a position rather than adding a step: 0.5 comes after 1.0 and is still
            // expected halfway, measured from the base.
            made->scrollByRate(rate);
            made->update();
            for (std::size_t i = 0; i < parts.size(); ++i) {
                // For the first area's sprite_islands_2 at 0.5 this is 0.6 × 0.5 × 7600 = 2280
                // units left of its base; at -0.02 the sign turns and it stands 91.2 units to the
                // right.
                EXPECT_NEAR(parts[i].view()->x(), parts[i].base().x - a.layers[i].rate * rate * a.width, 1e-9) << rate;
                EXPECT_EQ(parts[i].view()->y(), parts[i].base().y);
            }
        }
        background->dispose();
    }
}

TEST_F(StageSelectBackgroundTest, AnyOtherAreaGetsTheFirstAreasBackground) {
    EXPECT_TRUE(std::dynamic_pointer_cast<Area1Background>(StageSelectBackgroundFactory::create("AREA1")));
    EXPECT_TRUE(std::dynamic_pointer_cast<Area2Background>(StageSelectBackgroundFactory::create("AREA2")));
    EXPECT_TRUE(std::dynamic_pointer_cast<Area3Background>(StageSelectBackgroundFactory::create("AREA3")));
    EXPECT_TRUE(std::dynamic_pointer_cast<Area4Background>(StageSelectBackgroundFactory::create("AREA4")));
    EXPECT_TRUE(std::dynamic_pointer_cast<Area5Background>(StageSelectBackgroundFactory::create("AREA5")));
    // The ids are matched exactly: "area2" in small letters is not the second area and falls back
    // to the first.
    for (const char* other : {"AREA6", "", "area2"}) {
        auto made = StageSelectBackgroundFactory::create(other);
        // typeid of the pointed-to object names its exact class, so a class derived from
        // Area1Background would fail here, though a dynamic cast would accept it.
        EXPECT_EQ(typeid(*made), typeid(Area1Background)) << other;
    }
}

TEST_F(StageSelectBackgroundTest, TheMoonRisesBrightensAndIsMirroredInTheWater) {
    testsupport::SampleStageSelectGroup group("AREA1");
    auto background = std::make_shared<Area1Background>();
    background->init();
    const double top = background->moonReflexArea().y;
    const double radius = background->moonRadius();
    ASSERT_GT(radius, 0);
    auto part = [](const std::shared_ptr<platform::DisplayObject>& o, const char* name) {
        return dynamic_cast<DesignedSprite&>(*o).part(name);
    };
    struct Case {
        double rate;
        double moonY;
        double bright;
    };
    // The moon's height follows 900 - 720 × rate without a limit: 1.04 gives 151.2 and -0.05 gives
    // 936. The brightness is the rate itself, but held between 0 and 1.
    for (const Case& c : {Case{0, 900, 0}, Case{1, 180, 1}, Case{0.5, 540, 0.5}, Case{-0.05, 936, 0}, Case{1.04, 151.2, 1}}) {
        SCOPED_TRACE(c.rate);
        background->scrollByRate(c.rate);
        background->update();
        const auto& moon = background->moon();
        const auto& reflex = background->moonShadow();
        EXPECT_NEAR(moon->x(), 510, 1e-9);
        EXPECT_NEAR(moon->y(), c.moonY, 1e-9);
        EXPECT_NEAR(reflex->x(), 510, 1e-9);
        // The reflection is as far below the mirror line as the moon is above it, hence twice the
        // line minus the moon's height.
        EXPECT_NEAR(reflex->y(), 2 * top - c.moonY, 1e-9);
        EXPECT_NEAR(part(moon, "brightMoon")->alpha(), c.bright, 1e-9);
        EXPECT_NEAR(part(reflex, "brightMoon")->alpha(), c.bright, 1e-9);
        EXPECT_NEAR(part(reflex, "normalMoon")->alpha(), 1 - c.bright, 1e-9);
        // With d the reflection's distance below the line, the alpha is 0 up to d = radius, 0.5 at
        // radius + 15 and 1 from radius + 30.
        const double fade = std::clamp((reflex->y() - top - radius) / 30, 0.0, 1.0);
        EXPECT_NEAR(reflex->alpha(), fade, 1e-9);
    }
    // Unseen while its centre is within one radius of the mirror line, full 30 units further.
    background->scrollByRate(0);
    background->update();
    EXPECT_EQ(background->moonShadow()->alpha(), 0);
    background->scrollByRate(1);
    background->update();
    EXPECT_EQ(background->moonShadow()->alpha(), 1);
    background->dispose();
}

TEST_F(StageSelectBackgroundTest, CloudsDriftByThemselvesAndStartOver) {
    testsupport::SampleStageSelectGroup group("AREA3");
    auto background = std::make_shared<Area3Background>();
    background->init();
    ASSERT_EQ(background->clouds().size(), 4u);
    const auto& cloud = *background->clouds()[0];
    // 14000 counts of 0.4 units make the 5600 units after which the cloud returns.
    EXPECT_EQ(cloud.cycleCount(), 14000);
    const double x0 = cloud.getView()->x();
    // Whatever the scroll, 0.4 to the left an update.
    background->scrollByRate(0.7);
    for (int i = 0; i < 10; ++i) background->update();
    EXPECT_EQ(cloud.getCurrentCount(), 10);
    EXPECT_NEAR(cloud.getView()->x(), x0 - 4, 1e-9);
    for (const auto& c : background->clouds()) EXPECT_EQ(c->getCurrentCount(), 10);
    // Jumping to the last count saves 13989 updates; 13999 × 0.4 = 5599.6, and the next update
    // wraps to 0.
    background->clouds()[0]->setCurrentCount(13999);
    EXPECT_NEAR(cloud.getView()->x(), x0 - 5599.6, 1e-9);
    background->update();
    EXPECT_EQ(cloud.getCurrentCount(), 0);
    EXPECT_NEAR(cloud.getView()->x(), x0, 1e-9) << "back 5600 units to its design place";
    background->dispose();
}

TEST_F(StageSelectBackgroundTest, TheLoopMoverCountsWithinItsCycle) {
    auto target = std::make_shared<platform::Sprite>();
    target->setPosition(100, 50);
    // A step of (-3, 4) is 5 units long, and 101 / 5 = 20.2 is cut to 20 counts.
    auto mover = LoopViewController::makeViewControllerByVerocityAndDistance(target, -3, 4, 101);
    EXPECT_EQ(mover->cycleCount(), 20) << "whole counts of 5 units in 101";
    struct Case {
        int set;
        int count;
    };
    // Counts outside the cycle wrap in both directions: 47 becomes 7, and -1 becomes 19, where the
    // plain C++ remainder would give -1.
    for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{20, 0}, Case{47, 7}, Case{-1, 19}}) {
        mover->setCurrentCount(c.set);
        EXPECT_EQ(mover->getCurrentCount(), c.count) << c.set;
        // The place follows from the start and the count, not from earlier moves: count 7 puts the
        // target at (79, 78).
        EXPECT_NEAR(target->x(), 100 - 3 * c.count, 1e-9);
        EXPECT_NEAR(target->y(), 50 + 4 * c.count, 1e-9);
    }
    mover->setCurrentCountByRate(0.5);
    EXPECT_EQ(mover->getCurrentCount(), 10);
    // 0.999 × 20 = 19.98 is cut down to 19 rather than rounded up to 20, which would wrap to 0.
    mover->setCurrentCountByRate(0.999);
    EXPECT_EQ(mover->getCurrentCount(), 19);
    mover->update();
    EXPECT_EQ(mover->getCurrentCount(), 0);
}

}  // namespace
