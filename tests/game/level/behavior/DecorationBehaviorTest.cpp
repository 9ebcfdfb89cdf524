// Decorations in a built level: the size class chosen by "decoSizeMode", sizes from the scale
// before and after the configurations, configurations aimed by size and frame, pictures and
// shadows, view rectangles, and the push of the medium and large ones.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "game/level/Level.h"
#include "game/level/LevelConfigData.h"
#include "game/level/StepData.h"
#include "game/level/behavior/DecorationLarge.h"
#include "game/level/behavior/DecorationMedium.h"
#include "game/level/behavior/DecorationSmall.h"
#include "support/level/PlayFixture.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"

using namespace rabbit;
using namespace testsupport;
using Json = nlohmann::json;

namespace {

using C = LevelMapBuilder;

class DecorationBehaviorTest : public PlayFixture {
protected:
    // The decorations of the description sit between a start and a far goal; ids from 1.
    void build(const std::string& decorations, std::vector<Json> configs = {}) {
        LevelMapBuilder map("begin@0,0; " + decorations + "; goal@0,-9000");
        for (auto& c : configs) map.stepConfig(std::move(c));
        level.generateSequence(map.build(), 75, nullptr, "2-4");
    }
    StepData& step(int id) const { return *level.getStepFromUniqueId(id); }
    DecorationBehaviorBase& deco(int id) const { return dynamic_cast<DecorationBehaviorBase&>(step(id).behavior()); }
    FakeStepView& show(StepData& s) {
        body.manager.addObject(std::make_unique<FakeStepView>(s));
        return *dynamic_cast<FakeStepView*>(s.view());
    }
    // How far the rabbit, placed at an offset from the step's centre and height above the water,
    // is pushed along x in one fixed step (0 when it does not touch the decoration).
    double pushAt(StepData& s, double dx, double above) {
        rabbit.place(s.x + dx, s.y, s.z - above);
        auto touching = level.getGhostTouchingSteps(rabbit);
        if (std::find(touching.begin(), touching.end(), &s) == touching.end()) return 0;
        s.behavior().duringPlayerTouchGhost(rabbit);
        return rabbit.x() - (s.x + dx);
    }

};

TEST_F(DecorationBehaviorTest, TheSizeModePicksTheClassAndAnUnknownOneIsSmall) {
    build("decoration@0,-600 decoSizeMode=SMALL; decoration@0,-600 decoSizeMode=MEDIUM; "
          "decoration@0,-600 decoSizeMode=LARGE; decoration@0,-600; decoration@0,-600 decoSizeMode=HUGE; "
          "decoration@0,-600 decoSizeMode=3");
    EXPECT_NE(dynamic_cast<DecorationSmall*>(&deco(1)), nullptr);
    EXPECT_NE(dynamic_cast<DecorationMedium*>(&deco(2)), nullptr);
    EXPECT_NE(dynamic_cast<DecorationLarge*>(&deco(3)), nullptr);
    for (int id : {4, 5, 6}) EXPECT_NE(dynamic_cast<DecorationSmall*>(&deco(id)), nullptr) << id;
    for (int id = 1; id <= 6; ++id) {
        IStepBehavior& b = step(id).behavior();
        EXPECT_EQ(b.typeName(), "decoration");
        EXPECT_TRUE(step(id).ghost);
        EXPECT_FALSE(b.isLandable());
        EXPECT_FALSE(b.isCausingWave());
        EXPECT_EQ(b.getDataOnSave(), Json::object());
        EXPECT_DOUBLE_EQ(b.getGraphicCriterion().y, step(id).y);
    }
    EXPECT_EQ(deco(2).decoSizeType(), "MEDIUM");
    EXPECT_EQ(deco(4).decoSizeType(), "");
}

TEST_F(DecorationBehaviorTest, SizesComeFromTheBaseValuesAtTheDecorationsScale) {
    build("decoration@0,-600 decoSizeMode=LARGE decoScale=0.5 radius=999; "
          "decoration@0,-600 decoSizeMode=MEDIUM decoScale=2; decoration@0,-600 decoScale=1.5; "
          "decoration@0,-600 decoSizeMode=MEDIUM; decoration@0,-600 decoSizeMode=LARGE decoScale=big");
    struct Case {
        int id;
        double radius, height;
    } cases[] = {{1, 100, 900}, {2, 200, 200}, {3, 75, 15}, {4, 0, 0}, {5, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_DOUBLE_EQ(step(c.id).radius, c.radius);
        EXPECT_DOUBLE_EQ(step(c.id).height, c.height);
    }
    // When the record is read the height is the unscaled base height.
    StepData large("decoration", Json{{"decoSizeMode", "LARGE"}, {"decoScale", 0.5}, {"decoIndex", 2.5}});
    EXPECT_DOUBLE_EQ(large.radius, 100);
    EXPECT_DOUBLE_EQ(large.height, 1800);
    EXPECT_EQ(dynamic_cast<DecorationBehaviorBase&>(large.behavior()).decoIndex(), 0);
    // Whole numbers beyond an int are no frame either (converting them would be undefined).
    for (double beyond : {1e300, -1e300, 4294967297.0}) {
        StepData far("decoration", Json{{"decoIndex", beyond}});
        EXPECT_EQ(dynamic_cast<DecorationBehaviorBase&>(far.behavior()).decoIndex(), 0) << beyond;
    }
    StepData bare("decoration");
    EXPECT_DOUBLE_EQ(bare.radius, 0);
    EXPECT_DOUBLE_EQ(bare.height, 10);
}

TEST_F(DecorationBehaviorTest, ALargeDecorationAtHalfScalePushesWithinItsVolumeAndCastsItsShadow) {
    build("decoration@0,-600 decoSizeMode=LARGE decoScale=0.5");
    StepData& s = step(1);
    struct Case {
        double dx, above, push;
    } cases[] = {
        {90, 10, 10},    // 10 inside the radius of 100
        {99, 399, 1},    // just under the top of the volume
        {101, 10, 0},    // outside the disc
        {50, 401, 0},    // above the volume
        {20, 10, 30},    // deep inside: at most 30 per step
        {-90, 10, -10},  // away from the centre, on either side
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        EXPECT_NEAR(pushAt(s, c.dx, c.above), c.push, 1e-9);
    }

    FakeStepView& view = show(s);
    auto& shadow = view.reflex()->graphic();
    EXPECT_DOUBLE_EQ(shadow.scaleX(), 2);
    EXPECT_DOUBLE_EQ(shadow.scaleY(), 0.5);
    ASSERT_EQ(shadow.numChildren(), 1u);
    EXPECT_EQ(shadow.childAt(0).name(), "OBJ_SHADOW_DECO_01$");
    EXPECT_EQ(shadow.childAt(0).currentFrame(), 0);
    EXPECT_EQ(shadow.childAt(0).color(), TimeZone::EVENING.shadowColor());
    EXPECT_DOUBLE_EQ(shadow.childAt(0).y(), 0);
}

TEST_F(DecorationBehaviorTest, SmallOnesLetTheRabbitThroughAndMediumOnesPushItOut) {
    build("decoration@0,-600 decoSizeMode=SMALL decoScale=1; decoration@600,-600 decoSizeMode=MEDIUM decoScale=1; "
          "decoration@1200,-600 decoSizeMode=MEDIUM");
    EXPECT_DOUBLE_EQ(pushAt(step(1), 2, 1), 0);
    EXPECT_DOUBLE_EQ(pushAt(step(2), 80, 50), 20);
    EXPECT_DOUBLE_EQ(pushAt(step(2), 40, 50), 30);
    EXPECT_DOUBLE_EQ(pushAt(step(2), 80, 101), 0);
    // Scale 0: no volume at all.
    EXPECT_DOUBLE_EQ(pushAt(step(3), 0, 0), 0);

    // Pushed step after step, the rabbit leaves the volume and stays at its edge.
    rabbit.place(step(2).x + 10, step(2).y, -50);
    for (int i = 0; i < 5; ++i) {
        for (StepData* s : level.getGhostTouchingSteps(rabbit)) s->behavior().duringPlayerTouchGhost(rabbit);
    }
    EXPECT_NEAR(rabbit.x() - step(2).x, 100, 1e-9);
}

TEST_F(DecorationBehaviorTest, ConfigurationsAimAtASizeAndAFrame) {
    const Json aimed = C::config("decoration", 0, {{"targetDecoType", "MEDIUM"}, {"targetDecoIndex", 3}, {"radius", 10}});
    const Json every = C::config("decoration", 2, {{"height", 50}, {"ghostPush", true}});
    const Json other = C::config("normal", 0, {{"radius", 1}});
    build("decoration@0,-600 decoSizeMode=MEDIUM decoIndex=3 decoScale=1; "
          "decoration@0,-600 decoSizeMode=MEDIUM decoIndex=2 decoScale=1; "
          "decoration@0,-600 decoSizeMode=LARGE decoIndex=3 decoScale=1; "
          "decoration@0,-600 decoSizeMode=SMALL decoScale=1 viewTypeNumber=2; "
          "decoration@0,-600 decoSizeMode=MEDIUM decoIndex=3 decoScale=2 viewTypeNumber=2",
          {aimed, every, other});
    struct Case {
        int id;
        double radius, height;
    } cases[] = {{1, 10, 100}, {2, 100, 100}, {3, 200, 1800}, {4, 50, 50}, {5, 20, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_DOUBLE_EQ(step(c.id).radius, c.radius);
        EXPECT_DOUBLE_EQ(step(c.id).height, c.height);
    }
    // The second configuration turned the push on for the small decoration of subtype 2.
    EXPECT_NEAR(pushAt(step(4), 5, 1), 5, 1e-9);
}

TEST_F(DecorationBehaviorTest, PicturesShowTheFrameAtTheScaleAndOnlyTheSmallOneIsRaised) {
    build("decoration@0,-600 decoSizeMode=SMALL decoScale=2 decoIndex=4 viewTypeNumber=3; "
          "decoration@0,-600 decoSizeMode=MEDIUM decoScale=0.5 decoIndex=1 reversed=true; "
          "decoration@0,-600 decoSizeMode=LARGE decoScale=1; decoration@0,-600 decoSizeMode=MEDIUM");
    struct Case {
        int id;
        std::string clip;
        int frame;
        double sx, sy, y;
    } cases[] = {
        {1, "DECO_SMALL_03$", 4, 2, 2, -20},
        {2, "DECO_MEDIUM_01$", 1, -0.5, 0.5, 0},
        {3, "DECO_LARGE_01$", 0, 1, 1, 0},
        {4, "DECO_MEDIUM_01$", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        FakeStepView& view = show(step(c.id));
        ASSERT_EQ(view.graphic().numChildren(), 1u);
        IPicture& p = view.graphic().childAt(0);
        EXPECT_EQ(p.name(), c.clip);
        EXPECT_EQ(p.currentFrame(), c.frame);
        EXPECT_DOUBLE_EQ(p.scaleX(), c.sx);
        EXPECT_DOUBLE_EQ(p.scaleY(), c.sy);
        EXPECT_DOUBLE_EQ(p.y(), c.y);
        // The picture never changes afterwards.
        step(c.id).behavior().onViewUpdate(view);
        EXPECT_EQ(p.currentFrame(), c.frame);
    }
    // The small shadow: frame 1 of the step's own subtype, rates 2 and 2 at scale 2.
    auto& shadow = step(1).view()->reflex()->graphic();
    EXPECT_EQ(shadow.childAt(0).name(), "OBJ_SHADOW_DECO_03$");
    EXPECT_EQ(shadow.childAt(0).currentFrame(), 1);
    EXPECT_DOUBLE_EQ(shadow.scaleX(), 4);
    EXPECT_DOUBLE_EQ(shadow.scaleY(), 4);
}

TEST_F(DecorationBehaviorTest, ViewRectanglesReachBeyondTheAreaBySize) {
    build("decoration@0,-600 decoSizeMode=SMALL decoScale=1; decoration@0,-600 decoSizeMode=MEDIUM decoScale=1.5; "
          "decoration@0,-600 decoSizeMode=LARGE decoScale=0.5");
    const Rect area{-10, -20, 20, 40};
    struct Case {
        int id;
        double up, down, side;
    } cases[] = {
        // small: r 50, h 10
        {1, 10 + 100, 50 / 1.5 + 10 + 100, 50 + 100},
        // medium: r 150, h 150
        {2, 150 / 1.5 + 150 + 500, 150 / 1.5 + 150 + 100, 150 + 100},
        // large: r 100, h 900, b 200
        {3, 900 + 1200, 20 * 100.0 / 200 + 900 + 100, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Rect r = step(c.id).behavior().calcViewRectFromArea(area);
        EXPECT_NEAR(r.top(), area.top() - c.up, 1e-9);
        EXPECT_NEAR(r.bottom(), area.bottom() + c.down, 1e-9);
        EXPECT_NEAR(r.left(), area.left() - c.side, 1e-9);
        EXPECT_NEAR(r.right(), area.right() + c.side, 1e-9);
    }
}

}  // namespace
