// The snow's particle fields: the two fields of the falling snow, the wrap into the field's
// bounds after the world's scroll, the fading through a particle's life, its rebirth and sway.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/AppInfo.h"
#include "game/actor/ActorGraphic.h"
#include "game/actor/scenery/FallingSnow.h"
#include "game/actor/scenery/FloatingParticle.h"
#include "game/level/Level.h"
#include "utils/MathEx.h"
#include "../ViewFixture.h"

using namespace rabbit;

namespace {

// Drives a particle field one fixed step at a time and compares its public particle state with
// values worked out by hand. The fixture pins the random source, so births are known; a test adds
// a field, writes a particle's position or age straight into it, calls scroll if needed, and then
// manager.run() advances the field by DT. Scrolls wait inside the field until that run, so reads
// before and after it differ. Tests that need other draws replace the random source before they
// build the field, because the particles are born in its constructor.
constexpr double DT = 1.0 / 60;

class FloatingParticleTest : public testsupport::ViewFixture {
protected:
    // Every random draw in the middle: fluctuation exactly 1, births at the bounds' centre.
    FloatingParticleTest() { MathEx::setRandomSource([] { return 0.5; }); }
    // With the defaults there is no spin and no sway, so only vx, vy and scrolls can move a
    // particle. The manager takes the field over and the caller gets a plain reference, valid only
    // while the field is still there.
    FloatingParticle& field(int count, double vx, double vy, double va = 0, double swingDir = 0, double swingAmp = 0,
                            double swingCycle = 1) {
        auto picture = std::make_shared<testsupport::FakePicture>("FLAKE");
        return add(std::make_unique<FloatingParticle>(picture, count, vx, vy, va, swingDir, swingAmp, swingCycle));
    }
    // Picks the fields out of the pool by their dynamic type and keeps the pool's order, which the
    // snow test relies on to match them with its table. The pointers are borrowed from the pool.
    std::vector<FloatingParticle*> fields() {
        std::vector<FloatingParticle*> out;
        for (const auto& held : manager.groundPool().container())
            if (auto* f = dynamic_cast<FloatingParticle*>(held.get())) out.push_back(f);
        return out;
    }
};

TEST_F(FloatingParticleTest, TheSnowSetsUpTheFlakesThenTheCrystalsInTheScreenLayerAndRunsNoStepOfItsOwn) {
    const AppInfo::View view = AppInfo::view();
    auto& snow = add(std::make_unique<FallingSnow>());
    EXPECT_FALSE(pooled(snow));
    auto all = fields();
    ASSERT_EQ(all.size(), 2u);
    struct Row {
        const char* image;
        double scale;
        std::size_t count;
        double lifeSpan;
    };
    // Row order matters: the loop compares row i with the i-th field in the pool, so flakes must
    // have been added before crystals. The life spans are the view's height over a fall of 200 and
    // of 300 a second.
    const Row rows[] = {{"EFFECT_SNOW_NORMAL", 0.4, 30, view.height / 200}, {"EFFECT_SNOW_CRYSTAL", 1, 2, view.height / 300}};
    for (std::size_t i = 0; i < 2; ++i) {
        const FloatingParticle& f = *all[i];
        EXPECT_EQ(f.image().name(), rows[i].image);
        EXPECT_DOUBLE_EQ(f.image().scaleX(), rows[i].scale);
        EXPECT_DOUBLE_EQ(f.image().scaleY(), rows[i].scale);
        EXPECT_EQ(f.particles().size(), rows[i].count);
        EXPECT_DOUBLE_EQ(f.particleLifeSpan(), rows[i].lifeSpan) << "the height term: the view is wider than 14 s of drift";
        // A sway of 100 straight across widens the bounds by 140 at the sides and 30 above and below.
        EXPECT_DOUBLE_EQ(f.bounds().x, -(view.width / 2 + 140));
        // The margin counts once for the top and twice in the height: 30 above plus 30 below gives
        // 60, as 140 on each side gives 280.
        EXPECT_DOUBLE_EQ(f.bounds().y, view.top() - 30);
        EXPECT_DOUBLE_EQ(f.bounds().width, view.width + 280);
        EXPECT_DOUBLE_EQ(f.bounds().height, view.height + 60);
        EXPECT_EQ(f.actorGraphic()->parent(), manager.screenLayer().get());
    }
    const auto& layer = *manager.screenLayer();
    // Siblings draw in child order, so the lower index lies underneath.
    EXPECT_LT(layer.getChildIndex(all[0]->actorGraphic().get()), layer.getChildIndex(all[1]->actorGraphic().get()))
        << "the crystals draw over the flakes";
}

TEST_F(FloatingParticleTest, ParticlesStartAtDifferentAgesTurnedForTheirAgeAtHalfOpacityInsideTheBounds) {
    // The source outlives this body (the run ends after the fixture): it holds its own draws.
    MathEx::setRandomSource([draws = std::vector<double>{0.25, 0.75, 0.5, 0.1}, next = std::size_t{0}]() mutable {
        // The four draws are used in the order x, y, fluctuation, age, and then start over.
        // Drawing in another order would put the wrong fraction into the checks below, so this
        // also pins the order of the constructor's draws.
        return draws[next++ % draws.size()];
    });
    // A single particle uses up exactly one round of the four draws.
    auto& f = field(1, 50, 200, 3);
    const auto& p = f.particles()[0];
    const Rect& b = f.bounds();
    EXPECT_DOUBLE_EQ(p.x, b.x + 0.25 * b.width);
    EXPECT_DOUBLE_EQ(p.y, b.y + 0.75 * b.height);
    EXPECT_DOUBLE_EQ(p.fluctuation, 1.0);
    EXPECT_DOUBLE_EQ(p.lifeTime, 0.1 * f.particleLifeSpan());
    // The starting turn is spin times starting age, as if the particle had been turning since
    // birth.
    EXPECT_DOUBLE_EQ(p.rotation, 3 * 0.1 * f.particleLifeSpan());
    EXPECT_DOUBLE_EQ(p.alpha, 0.5);
}

TEST_F(FloatingParticleTest, AParticleWrapsIntoTheBoundsAfterTheScrollIsTakenOffInTheSameStep) {
    struct Case {
        const char* name;
        double fromLeft, fromTop;  // where the particle stands, from the bounds' corner
        std::vector<std::pair<double, double>> scrolls;
        double toLeft, toTop;  // where it stands after one step (60 across a second: 1 a step)
    };
    // Each result is start plus 1 of drift minus the summed scroll, then moved by a whole width or
    // height if it left the bounds. For the left edge: 2 + 1 - 5 = -2, which lands 2 short of the
    // right edge. For the bottom edge: -5 + 10 is 5 past it, which lands 5 below the top.
    const Case cases[] = {
        {"inside", 200, 300, {}, 201, 300},
        {"over the right edge", -1.5, 300, {}, 0.5 - 1, 300},
        {"a scroll across", 200, 300, {{10, 0}}, 191, 300},
        {"two scrolls add up", 200, 300, {{4, 0}, {6, 3}}, 191, 297},
        {"a scroll over the left edge", 2, 300, {{5, 0}}, -2, 300},
        {"a scroll down over the top edge", 200, 5, {{0, 10}}, 201, -5},
        {"a scroll up over the bottom edge", 200, -5, {{0, -10}}, 201, 5},
    };
    for (const auto& c : cases) {
        auto& f = field(1, 60, 0);
        const Rect b = f.bounds();
        auto& p = f.particles()[0];
        // Negative distances count from the far edge.
        p.x = (c.fromLeft < 0 ? b.right() : b.x) + c.fromLeft;
        p.y = (c.fromTop < 0 ? b.bottom() : b.y) + c.fromTop;
        // Two seconds is beyond the half-second fade in, so an opacity below 1 after the step
        // could only come from the wrap.
        p.lifeTime = 2;
        for (const auto& s : c.scrolls) f.scroll(s.first, s.second);
        manager.run();
        EXPECT_NEAR(p.x, (c.toLeft < 0 ? b.right() : b.x) + c.toLeft, 1e-9) << c.name;
        EXPECT_NEAR(p.y, (c.toTop < 0 ? b.bottom() : b.y) + c.toTop, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(p.alpha, 1) << c.name << ": a wrap does not fade";
        EXPECT_DOUBLE_EQ(f.scrollX(), 0) << "the scroll is used up";
        EXPECT_DOUBLE_EQ(f.x(), 0) << "the field itself stays";
        // Each case has a field of its own. It is retired here, and f and p must not be used after
        // the run that follows.
        f.vanish();
        manager.run();
    }
}

TEST_F(FloatingParticleTest, AScrollMovesEveryParticleByTheSameAmountAtTheNextStepOnly) {
    MathEx::setRandomSource([] { return 0.3; });
    // Without speed or sway, the scroll is the only thing that can change x.
    auto& f = field(5, 0, 0);
    std::vector<double> xs;
    for (const auto& p : f.particles()) xs.push_back(p.x);
    f.scroll(7, 0);
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_DOUBLE_EQ(f.particles()[i].x, xs[i]) << "not before the step";
    manager.run();
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(f.particles()[i].x, xs[i] - 7, 1e-9);
    manager.run();
    // The second run must leave x alone: a scroll that was not cleared would take off another 7.
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(f.particles()[i].x, xs[i] - 7, 1e-9);
}

TEST_F(FloatingParticleTest, OpacityRisesOverTheFirstHalfSecondAndFallsOverTheLastAndARebirthStartsInvisible) {
    auto& f = field(1, 0, 200);
    const double span = f.particleLifeSpan();
    ASSERT_DOUBLE_EQ(span, AppInfo::view().height / 200) << "without drift across, the height term alone";
    struct Case {
        double lifeAfterStep;
        double alpha;
    };
    // Opacity is the smallest of 1, age / 0.5 and time left / 0.5. One step after birth that is
    // (1/60) / 0.5, about 0.033, and a quarter second from either end gives 0.5.
    const Case cases[] = {{DT, DT / 0.5}, {0.25, 0.5}, {0.5, 1}, {0.5 + DT, 1}, {3, 1}, {span - 0.5, 1},
                          {span - 0.25, 0.5}, {span - DT, DT / 0.5}};
    auto& p = f.particles()[0];
    for (const auto& c : cases) {
        // The step adds DT to the age before it works out the opacity, so the age is set one step
        // early.
        p.lifeTime = c.lifeAfterStep - DT;
        manager.run();
        EXPECT_NEAR(p.alpha, c.alpha, 1e-9) << "at " << c.lifeAfterStep << " s";
    }
    // The life is over: born again at a random point (the bounds' centre here), invisible.
    p.x = f.bounds().x + 3;
    // Half a step short of the end, the next step overshoots by DT / 2. The age then restarts from
    // exactly 0 and the overshoot is dropped.
    p.lifeTime = span - DT / 2;
    manager.run();
    EXPECT_DOUBLE_EQ(p.lifeTime, 0);
    EXPECT_DOUBLE_EQ(p.alpha, 0);
    EXPECT_NEAR(p.x, f.bounds().x + f.bounds().width / 2, 1e-9);
    // The rebirth comes before the move in the same step, so the newborn has already fallen 200 /
    // 60, about 3.33, from the centre.
    EXPECT_NEAR(p.y, f.bounds().y + f.bounds().height / 2 + 200 * DT, 1e-9);
}

TEST_F(FloatingParticleTest, TheLifeSpanIsTheShorterCrossingOfTheView) {
    const AppInfo::View view = AppInfo::view();
    struct Case {
        double vx, vy, span;
    };
    // A zero speed adds no crossing time, which leaves the other axis to decide. With both speeds
    // set the quicker crossing wins: at 500 across and 10 down, the width is crossed long before
    // the height.
    const Case cases[] = {{50, 200, view.height / 200}, {0, 300, view.height / 300}, {60, 0, view.width / 60},
                          {500, 10, view.width / 500}};
    for (const auto& c : cases) {
        auto& f = field(1, c.vx, c.vy);
        EXPECT_DOUBLE_EQ(f.particleLifeSpan(), c.span) << c.vx << " " << c.vy;
        f.vanish();
        manager.run();
    }
}

TEST_F(FloatingParticleTest, ParticlesSwaySpinAndMoveByFixedStepsWhateverTheFramesAndThroughCutScenes) {
    auto& f = field(1, 0, 120, 3, 0, 100, 4);
    auto& p = f.particles()[0];
    p.x = 0;
    p.y = 0;
    // The step brings the age to exactly 1 s, a quarter of the 4 s cycle, where the sine is 1.
    p.lifeTime = 1 - DT;
    p.rotation = 0;
    // A drawn frame moves nothing.
    for (int i = 0; i < 5; ++i) f.draw();
    EXPECT_DOUBLE_EQ(p.y, 0);
    Level level(body);
    level.lock = true;
    body.levelPtr = &level;
    manager.run();
    // At one second into its life the sway of a 4 s cycle is at its crest: 100 a second across.
    EXPECT_NEAR(p.x, 100 * DT, 1e-9);
    // The sway acts as a speed and not as an offset: x gains 100 / 60, about 1.67, while y gains 2
    // and the rotation 0.05.
    EXPECT_NEAR(p.y, 120 * DT, 1e-9);
    EXPECT_NEAR(p.rotation, 3 * DT, 1e-12);
    // The level is a local of this test, so the body must let go of it before the level is
    // destroyed.
    body.levelPtr = nullptr;
}

}  // namespace
