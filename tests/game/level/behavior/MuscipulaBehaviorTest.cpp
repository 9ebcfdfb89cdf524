// The fly trap in a running level: closing under a rabbit that stays and eating it in the same
// fixed step, shutting with nobody on it and opening with its pop, the ice that stops the
// closing but not the opening, the pull to the centre, pictures, shadow and saved states.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "game/level/behavior/MuscipulaBehavior.h"
#include "support/level/PlayFixture.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"
#include "utils/MathEx.h"

using namespace rabbit;
using namespace testsupport;
using Json = nlohmann::json;

namespace {

using M = MuscipulaBehavior;

class MuscipulaBehaviorTest : public PlayFixture {
protected:
    MuscipulaBehaviorTest() {
        // Every random draw is three quarters up its range: a shake of half the amplitude.
        MathEx::setRandomSource([] { return 0.75; });
    }

    // A trap of radius 112.5 (half the design size: k = 0.5) at level y 500 (editor y −600),
    // shown from the first update.
    void build(const std::string& extra = "") {
        level.generateSequence(
            LevelMapBuilder("begin@0,0; muscipula@0,-600 radius=112.5 viewTypeNumber=2 " + extra + "; goal@0,-3000")
                .build(),
            75, nullptr, "2-4");
        level.update();
        trapStep = level.getStepFromUniqueId(1);
        ASSERT_NE(trapStep, nullptr);
        ASSERT_EQ(trapStep->type(), "muscipula");
        ASSERT_NE(trapStep->view(), nullptr);
    }
    M& trap() const { return dynamic_cast<M&>(trapStep->behavior()); }
    FakeStepView& view() const { return *dynamic_cast<FakeStepView*>(trapStep->view()); }
    std::string state() const { return trapStep->currentState().value_or("?"); }

    // The rabbit lands at an offset from the trap's centre and its landing completes.
    void land(double dx = 0, double dy = 0) {
        rabbit.place(trapStep->x + dx, trapStep->y + dy, trapStep->z - trapStep->height);
        trapStep->behavior().onPlayerLanding(rabbit);
        trapStep->behavior().onPlayerStand(rabbit);
        onTrap = true;
    }
    // One fixed step as the play runs it: the level update, then the rabbit's contact with the
    // step under it (ground lost: it slips out), then the view and its reflection.
    void fixedStep() {
        level.update();
        if (onTrap) {
            if (trapStep->behavior().isLandable()) {
                trapStep->behavior().onLandedPlayerUpdate(rabbit);
            } else {
                onTrap = false;
                trapStep->behavior().onPlayerSlippingOut(rabbit);
            }
        }
        trapStep->behavior().onViewUpdate(view());
        trapStep->behavior().onReflexUpdate(*view().reflex(), view());
    }
    void fixedSteps(int n) {
        for (int i = 0; i < n; ++i) fixedStep();
    }
    std::size_t rings() const { return body.manager.added("ShockWave"); }
    int count(const std::string& sound) {
        return static_cast<int>(std::count(media->sounds.begin(), media->sounds.end(), sound));
    }

    StepData* trapStep = nullptr;
    bool onTrap = false;
};

TEST_F(MuscipulaBehaviorTest, ARabbitThatStaysIsEatenInTheFixedStepTheTrapShuts) {
    build();
    EXPECT_EQ(state(), M::STATE_NORMAL);
    EXPECT_FALSE(trapStep->isRespawnable());
    land();
    EXPECT_EQ(state(), M::STATE_PRESSED);
    EXPECT_EQ(count(M::SE_LAND), 1);
    EXPECT_EQ(body.stateChanges, (std::vector<std::string>{"neutral"}));

    fixedSteps(124);
    EXPECT_EQ(state(), M::STATE_PRESSED);
    EXPECT_TRUE(trapStep->behavior().isLandable());
    EXPECT_EQ(count(M::SE_SNAP), 0);
    EXPECT_EQ(rabbit.getPlayerState(), PlayerState::Landing);

    rabbit.setVx(3);
    rabbit.setVy(-2);
    fixedStep();
    EXPECT_EQ(state(), M::STATE_CLOSED);
    EXPECT_TRUE(trapStep->ghost);
    EXPECT_EQ(count(M::SE_SNAP), 1);
    EXPECT_EQ(rabbit.getPlayerState(), PlayerState::Eaten);
    EXPECT_DOUBLE_EQ(rabbit.vx(), 0);
    EXPECT_DOUBLE_EQ(rabbit.vy(), 0);
    EXPECT_EQ(rabbit.fallStarts, 0);

    // The snap's ring: scale 1.5k, 150k above the view.
    ASSERT_EQ(rings(), 1u);
    auto* ring = dynamic_cast<FakeEffect*>(body.manager.live("ShockWave").at(0));
    EXPECT_DOUBLE_EQ(ring->scale, 0.75);
    EXPECT_DOUBLE_EQ(ring->x(), view().x());
    EXPECT_DOUBLE_EQ(ring->y(), view().y());
    EXPECT_DOUBLE_EQ(ring->z(), view().z() - 75);

    // Shut: drawn from its centre and its top 200 above the water.
    EXPECT_DOUBLE_EQ(trapStep->behavior().viewTop(), trapStep->z - 200);
    EXPECT_DOUBLE_EQ(trapStep->behavior().getGraphicCriterion().y, trapStep->y);
}

TEST_F(MuscipulaBehaviorTest, ATrapLeftInTimeStillShutsAndOpensWithItsPop) {
    build();
    land();
    fixedSteps(30);
    trapStep->behavior().onPlayerJumping(rabbit);
    trapStep->behavior().onPlayerAway(rabbit);
    onTrap = false;
    rabbit.state_ = PlayerState::Jump;
    fixedSteps(95);
    EXPECT_EQ(state(), M::STATE_CLOSED);
    EXPECT_EQ(rabbit.getPlayerState(), PlayerState::Jump);
    EXPECT_EQ(rings(), 1u);

    // The snap squashes the trap, the shadow halves; then it rests at k until the bulge.
    EXPECT_EQ(trap().openInterval(), 200);
    fixedStep();  // 199
    EXPECT_DOUBLE_EQ(trap().currentScaleX(), 0.5 * (1 - 4 * 0.01));
    EXPECT_DOUBLE_EQ(trap().currentScaleY(), 0.5 * (1 + 4 * 0.1));
    EXPECT_DOUBLE_EQ(view().reflex()->graphic().scaleY(), 0.25);
    fixedSteps(100);  // 99
    EXPECT_DOUBLE_EQ(trap().currentScaleX(), 0.5);
    EXPECT_DOUBLE_EQ(trap().currentScaleY(), 0.5);
    fixedSteps(94);  // 5
    EXPECT_DOUBLE_EQ(trap().currentScaleX(), 0.5 * (1 - 5 * 0.01));
    EXPECT_DOUBLE_EQ(trap().currentScaleY(), 0.5 * (1 + 5 * 0.02));
    fixedSteps(4);  // 1
    EXPECT_EQ(state(), M::STATE_CLOSED);
    fixedStep();  // 200 updates after shutting
    EXPECT_EQ(state(), M::STATE_NORMAL);
    EXPECT_FALSE(trapStep->ghost);
    EXPECT_DOUBLE_EQ(trap().closingGauge(), 1);
    EXPECT_EQ(trap().openInterval(), -1);
    EXPECT_EQ(view().stateChanges, (std::vector<std::string>{"pressed", "closed", "normal"}));

    // The pop: 0.8k up to k over five updates.
    const double pop[] = {0.8, 0.85, 0.9, 0.95, 1, 1};
    for (double p : pop) {
        fixedStep();
        EXPECT_NEAR(trap().currentScaleX(), 0.5 * p, 1e-12);
        EXPECT_NEAR(trap().currentScaleY(), 0.5 * p, 1e-12);
    }
    EXPECT_DOUBLE_EQ(view().reflex()->graphic().scaleY(), 0.5);
    EXPECT_EQ(rings(), 1u);
}

TEST_F(MuscipulaBehaviorTest, TremblingAndSwellingFollowTheGauge) {
    build();
    land();
    struct Case {
        int updates;        // unfrozen updates since the landing
        double amplitude;   // of the shake
        double scale;       // over k
    } cases[] = {
        {12, 0, 1},                   // gauge 0.904: not yet trembling
        {13, 0.0064, 1},              // 0.896
        {38, 15.3664, 1},             // 0.696, near the first peak
        {50, 4, 1},                   // 0.6
        {62, 0.0064, 1},              // 0.504: the first trembling dies down
        {63, 0.0064, 1},              // 0.496: the second starts
        {88, 15.3664, 1},             // 0.296, near the second peak
        {113, 0, 1 + 0.004 * 2},      // 0.096: swelling, glowing
        {124, 0, 1 + 0.092 * 2},      // 0.008
    };
    int done = 0;
    for (const auto& c : cases) {
        fixedSteps(c.updates - done);
        done = c.updates;
        SCOPED_TRACE(c.updates);
        EXPECT_NEAR(trap().closingGauge(), 1 - 0.008 * c.updates, 1e-9);
        EXPECT_NEAR(trap().shakeOffset().x, c.amplitude / 2, 1e-9);
        EXPECT_NEAR(trap().shakeOffset().y, c.amplitude / 2, 1e-9);
        EXPECT_NEAR(trap().currentScaleX(), 0.5 * c.scale, 1e-9);
        EXPECT_NEAR(trap().currentScaleY(), 0.5 * c.scale, 1e-9);
    }
}

TEST_F(MuscipulaBehaviorTest, PicturesGlowBeforeTheSnapAndShowTheShutFrame) {
    build();
    auto& g = view().graphic();
    ASSERT_EQ(g.numChildren(), 2u);
    IPicture& surface = g.childAt(0);
    IPicture& overlay = g.childAt(1);
    EXPECT_EQ(surface.name(), "OBJ_MUSCIPULA_02$");
    EXPECT_EQ(overlay.name(), "OBJ_MUSCIPULA_02$");
    EXPECT_EQ(media->images.back(), "OBJ_MUSCIPULA_02$#0");
    EXPECT_EQ(overlay.blendMode(), IPicture::BLEND_ADD);
    EXPECT_FALSE(overlay.visible());
    EXPECT_DOUBLE_EQ(surface.scaleX(), 0.5);
    EXPECT_DOUBLE_EQ(overlay.y(), -trapStep->height);

    land();
    fixedSteps(38);
    EXPECT_NEAR(surface.x(), 15.3664 / 2, 1e-9);
    EXPECT_NEAR(overlay.y(), 15.3664 / 2 - trapStep->height, 1e-9);
    EXPECT_FALSE(overlay.visible());
    fixedSteps(75);  // gauge 0.096
    EXPECT_TRUE(overlay.visible());
    EXPECT_NEAR(overlay.alpha(), 0.04, 1e-9);
    EXPECT_EQ(surface.currentFrame(), 0);
    fixedSteps(12);  // shut
    EXPECT_EQ(surface.currentFrame(), 1);
    EXPECT_FALSE(overlay.visible());
    fixedSteps(200);
    EXPECT_EQ(surface.currentFrame(), 0);
    EXPECT_FALSE(overlay.visible());
}

TEST_F(MuscipulaBehaviorTest, UnderTheIceClosingStopsWhereItWasButAShutTrapOpensOnTime) {
    build();
    land(40, 0);
    fixedSteps(38);
    const double gauge = trap().closingGauge();
    const Point shake = trap().shakeOffset();
    const double rabbitX = rabbit.x();
    level.lockByIce = true;
    fixedSteps(300);
    EXPECT_EQ(state(), M::STATE_PRESSED);
    EXPECT_DOUBLE_EQ(trap().closingGauge(), gauge);
    EXPECT_DOUBLE_EQ(trap().shakeOffset().x, shake.x);
    EXPECT_DOUBLE_EQ(rabbit.x(), rabbitX);  // no pull either
    level.lockByIce = false;
    fixedSteps(87);
    EXPECT_EQ(state(), M::STATE_CLOSED);
    EXPECT_EQ(rabbit.getPlayerState(), PlayerState::Eaten);

    level.lockByIce = true;
    fixedSteps(199);
    EXPECT_EQ(state(), M::STATE_CLOSED);
    fixedStep();
    EXPECT_EQ(state(), M::STATE_NORMAL);
}

TEST_F(MuscipulaBehaviorTest, TheRabbitIsPulledOneUnitPerStepAlongOneOf128Directions) {
    build();
    land(100, 1);
    fixedStep();
    // Straight toward the centre would be 0.01 up; the snapped direction is straight left.
    EXPECT_NEAR(rabbit.x(), trapStep->x + 99, 1e-9);
    EXPECT_NEAR(rabbit.y(), trapStep->y + 1, 1e-9);
    const double before = MathEx::distance(rabbit.x(), rabbit.y(), trapStep->x, trapStep->y);
    fixedSteps(50);
    EXPECT_NEAR(MathEx::distance(rabbit.x(), rabbit.y(), trapStep->x, trapStep->y), before - 50, 0.1);
    // Within one unit of the centre it stays.
    rabbit.place(trapStep->x + 0.6, trapStep->y - 0.6);
    fixedStep();
    EXPECT_DOUBLE_EQ(rabbit.x(), trapStep->x + 0.6);
    EXPECT_DOUBLE_EQ(rabbit.y(), trapStep->y - 0.6);
    // Diagonal: one unit along the 45-degree line.
    rabbit.place(trapStep->x + 30, trapStep->y + 30);
    fixedStep();
    EXPECT_NEAR(rabbit.x(), trapStep->x + 30 - std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(rabbit.y(), trapStep->y + 30 - std::sqrt(0.5), 1e-9);
}

TEST_F(MuscipulaBehaviorTest, SlidingOffAnOpenOrClosingTrapIsBeingEaten) {
    for (bool pressed : {false, true}) {
        SCOPED_TRACE(pressed);
        StepData step("muscipula", Json{{"radius", 225}});
        if (pressed) step.changeState(M::STATE_PRESSED, true);
        FakePlayer r;
        r.setVx(5);
        r.setVy(5);
        r.state_ = PlayerState::Stand;
        step.behavior().onPlayerSlippingOut(r);
        EXPECT_EQ(r.getPlayerState(), PlayerState::Eaten);
        EXPECT_DOUBLE_EQ(r.vx(), 0);
        EXPECT_DOUBLE_EQ(r.vy(), 0);
        EXPECT_EQ(r.fallStarts, 0);
    }
}

TEST_F(MuscipulaBehaviorTest, LandingAgainDoesNotRestartTheGauge) {
    build();
    land();
    fixedSteps(50);
    land(10, 0);
    EXPECT_EQ(state(), M::STATE_PRESSED);
    EXPECT_NEAR(trap().closingGauge(), 0.6, 1e-9);
    fixedSteps(75);
    EXPECT_EQ(state(), M::STATE_CLOSED);
    EXPECT_EQ(count(M::SE_LAND), 2);
}

TEST_F(MuscipulaBehaviorTest, SavedStateRestoresWithFreshCounters) {
    build();
    land();
    fixedSteps(10);
    EXPECT_EQ(trapStep->behavior().getDataOnSave(), (Json{{"SAVE_state", "pressed"}}));

    StepData pressed("muscipula", Json{{"radius", 225}});
    pressed.behavior().setDataOnLoad({{"SAVE_state", "pressed"}});
    EXPECT_EQ(pressed.currentState(), M::STATE_PRESSED);
    pressed.update(0);
    EXPECT_NEAR(dynamic_cast<M&>(pressed.behavior()).closingGauge(), 0.992, 1e-12);

    StepData closed("muscipula", Json{{"radius", 225}});
    closed.behavior().setDataOnLoad({{"SAVE_state", "closed"}});
    EXPECT_EQ(closed.currentState(), M::STATE_CLOSED);
    closed.update(0);
    EXPECT_EQ(closed.currentState(), M::STATE_NORMAL);
    EXPECT_FALSE(closed.ghost);

    StepData odd("muscipula", Json{{"radius", 225}});
    odd.behavior().setDataOnLoad({{"SAVE_state", "broken"}});
    EXPECT_EQ(odd.currentState(), M::STATE_NORMAL);
}

}  // namespace
