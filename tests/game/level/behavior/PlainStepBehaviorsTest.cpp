// The start, plain, mud, cloud and shark steps: their pictures, sounds and respawn rules, the
// mud's jump rate, the cloud's floating wobble and the shark's ghost.
#include <cmath>

#include "game/level/behavior/CloudBehavior.h"
#include "game/level/behavior/DirtBehavior.h"
#include "game/level/behavior/NormalBehavior.h"
#include "game/level/behavior/SharkBehavior.h"
#include "support/level/StepPlayFixture.h"

using namespace rabbit;
using namespace testsupport;
using Json = nlohmann::json;
using C = LevelMapBuilder;

namespace {

using PlainStepsTest = StepPlayFixture;

TEST_F(PlainStepsTest, EachTypeGetsItsOwnBehaviourWithItsRespawnRuleAndPicture) {
    struct Case {
        std::string type;
        bool respawnable;
        std::string picture;  // clip or image name the view is given
        double scale;
        double raised;
    } cases[] = {
        {"normal", true, "OBJ_STEP_03$", 0.5, -10},
        {"dirt", true, "OBJ_DIRT_03$", 0.5, -10},
        {"cloud", false, "EFFECT_TSUKIMI", 112.5 / 56.25, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        StepData& s = make(c.type, {{"radius", 112.5}, {"viewTypeNumber", 3}});
        EXPECT_EQ(s.behavior().typeName(), c.type);
        EXPECT_EQ(s.behavior().isRespawnable(), c.respawnable);
        EXPECT_TRUE(s.behavior().isLandable());
        EXPECT_DOUBLE_EQ(s.height, 10);
        FakeStepView& view = show(s);
        ASSERT_EQ(view.graphic().numChildren(), 1u);
        IPicture& p = surface(view);
        EXPECT_EQ(p.name(), c.picture);
        EXPECT_DOUBLE_EQ(p.scaleX(), c.scale);
        EXPECT_DOUBLE_EQ(p.scaleY(), c.scale);
        EXPECT_DOUBLE_EQ(p.y(), c.raised);
    }
    // The cloud's picture is one still image, whatever the sub-type.
    EXPECT_EQ(media->images, (std::vector<std::string>{"EFFECT_TSUKIMI#0"}));
}

TEST_F(PlainStepsTest, ConfiguredHeightAndLandingSoundReachThePlainTypesButNotTheStart) {
    const std::vector<Json> configs = {
        C::config("normal", 0, {{"height", 30}, {"se_land", "SE_X"}}),
        C::config("dirt", 0, {{"se_land", "SE_Y"}}),
        C::config("begin", 0, {{"height", 25}, {"radius", 50}, {"se_land", "SE_Z"}}),
    };
    StepData& normal = make("normal", {}, configs);
    StepData& dirt = make("dirt", {}, configs);
    StepData& plainDirt = make("dirt");
    StepData& start = make("begin", {{"radius", 300}}, configs);
    EXPECT_DOUBLE_EQ(normal.height, 30);
    EXPECT_DOUBLE_EQ(start.height, 25);
    EXPECT_DOUBLE_EQ(start.radius, 20);
    rabbit.place(0, 0);
    for (StepData* s : {&normal, &dirt, &plainDirt, &start}) s->behavior().onPlayerStand(rabbit);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_X", "SE_Y", "SE_FOOTSTEPS_MUDDIRT"}));
}

TEST_F(PlainStepsTest, MudHoldsTheJumpRateUntilTheBondEnds) {
    StepData& mud = make("dirt");
    StepData& plain = make("normal");
    rabbit.place(0, 0);
    mud.behavior().onPlayerStand(rabbit);
    // The jump start: the launch is made while the rate is still the mud's, then the bond ends.
    mud.behavior().onPlayerJumping(rabbit);
    EXPECT_EQ(rabbit.jumpRates, (std::vector<double>{0.65}));
    mud.behavior().onPlayerAway(rabbit);
    EXPECT_EQ(rabbit.jumpRates, (std::vector<double>{0.65, 1}));
    // A plain step never touches the rate.
    plain.behavior().onPlayerStand(rabbit);
    plain.behavior().onPlayerJumping(rabbit);
    plain.behavior().onPlayerAway(rabbit);
    EXPECT_EQ(rabbit.jumpRates.size(), 2u);
    // Sliding off the mud restores it as well.
    mud.behavior().onPlayerStand(rabbit);
    mud.behavior().onPlayerSlippingOut(rabbit);
    mud.behavior().onPlayerAway(rabbit);
    EXPECT_EQ(rabbit.jumpRates, (std::vector<double>{0.65, 1, 0.65, 1}));
    EXPECT_EQ(body.stateChanges, (std::vector<std::string>{"neutral", "neutral", "neutral"}));
    EXPECT_EQ(rabbit.respawnPoints, (std::vector<StepData*>{&mud, &plain, &mud}));
}

TEST_F(PlainStepsTest, TheItemCloudFloatsWobblesAroundItsHeightAndIsNoRespawnPoint) {
    // The cloud item's step: no record, no configuration, no game body, never frozen.
    level.lockByIce = true;
    StepData cloud("cloud");
    cloud.radius = 100;
    EXPECT_DOUBLE_EQ(cloud.z, -15);
    EXPECT_DOUBLE_EQ(cloud.height, 10);
    EXPECT_DOUBLE_EQ(cloud.top(), -25);
    rabbit.place(20, 0);
    cloud.behavior().onPlayerStand(rabbit);
    EXPECT_DOUBLE_EQ(cloud.z, -20);  // popped up 5 above its floating height
    EXPECT_DOUBLE_EQ(cloud.rotation, -0.2 * 8);
    EXPECT_TRUE(media->sounds.empty());
    EXPECT_EQ(rabbit.respawnPoints, (std::vector<StepData*>{&cloud}));  // the rabbit ignores it: not respawnable
    EXPECT_FALSE(cloud.isRespawnable());
    EXPECT_EQ(body.stateChanges, (std::vector<std::string>{"neutral"}));  // through the rabbit's game body
    seconds(7.5);
    EXPECT_NEAR(cloud.z, -15, 1e-6);
    EXPECT_NEAR(cloud.rotation, 0, 1e-6);
    // Its shadow is the default one at 4 x 100 / 225.
    body.manager.addObject(std::make_unique<FakeStepView>(cloud));
    EXPECT_DOUBLE_EQ(cloud.view()->reflex()->graphic().scaleX(), 4 * 100 / 225.0);
    cloud.behavior().dispose();
}

TEST_F(PlainStepsTest, ASharkStepIsAGhostThatShowsAndCarriesNothing) {
    StepData& shark = make("shark", {{"px", 40}, {"py", 300}, {"radius", 90}});
    IStepBehavior& b = shark.behavior();
    EXPECT_TRUE(shark.ghost);
    EXPECT_FALSE(b.isLandable());
    EXPECT_FALSE(b.isCausingWave());
    EXPECT_FALSE(b.isRespawnable());
    EXPECT_DOUBLE_EQ(b.getGraphicCriterion().y, 300);
    FakeStepView& view = show(shark);
    EXPECT_EQ(view.graphic().numChildren(), 0u);
    EXPECT_EQ(view.reflex()->graphic().numChildren(), 0u);
    // Without "ghostPush" it never pushes; a configuration can give it one.
    FakePlayer over(&body);
    over.place(40, 300, -5);
    EXPECT_FALSE(b.isTouchingGhost(over));
    StepData& pushing = make("shark", {{"radius", 225}}, {C::config("shark", 0, {{"ghostPush", true}})});
    over.place(0, 0, -5);
    EXPECT_TRUE(pushing.behavior().isTouchingGhost(over));
}

TEST_F(PlainStepsTest, ARabbitOverASharkInALevelFallsThroughToTheWater) {
    level.generateSequence(LevelMapBuilder("begin@0,0; shark@0,-600 radius=100; goal@0,-1500").build(), 60);
    StepData* shark = nullptr;
    for (StepData* s : level.getAllSteps())
        if (s->type() == "shark") shark = s;
    ASSERT_NE(shark, nullptr);
    level.update();
    FakePlayer over(&body);
    over.place(shark->x, shark->y, -1);
    EXPECT_EQ(level.getUnderStep(over), nullptr);
    EXPECT_EQ(body.manager.added("Shark"), 1u);
}

}  // namespace
