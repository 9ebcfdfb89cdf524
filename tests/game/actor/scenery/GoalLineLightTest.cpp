// The goal-line lights: the 140 halos and the slot rule of their batches, a halo's life, the wrap
// on scroll, the hue cycle and visibility, and the burst as the rabbit crosses the line.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <map>
#include <set>

#include "core/AppInfo.h"
#include "game/GameEvent.h"
#include "game/actor/ActorManager.h"
#include "game/actor/scenery/GoalLineLight.h"
#include "game/actor/scenery/HaloLight.h"
#include "game/actor/scenery/HaloParticleBatch.h"
#include "game/level/Level.h"
#include "platform/display/FragmentFilter.h"
#include "platform/runtime/EventDispatcher.h"
#include "utils/MathEx.h"
#include "../ViewFixture.h"

using namespace rabbit;

namespace {

// Checks the light against hand-worked numbers by stepping it through four entry points:
// manager.run() ages and moves the halos and writes their quads, manager.scroll() shifts the line
// and the halos, draw() turns the hue and sets visibility, and onOverGoal() starts the burst. The
// batches and halos are tied together by the halo's counter, whose remainder by the frame count
// picks the batch it writes to in a step, while its quadId picks the slot there. The fixture pins
// the random source at the middle, so halos begin alike except for those two numbers.
class GoalLineLightTest : public testsupport::ViewFixture {
protected:
    GoalLineLightTest() { MathEx::setRandomSource([] { return 0.5; }); }
    // The frame count must be set before the light is built, because its constructor creates one
    // batch for each frame of the picture. Changing it later would not alter an existing light.
    GoalLineLight& goalLight(double goalY = 500, int frames = 4) {
        media.frames = frames;
        return add(std::make_unique<GoalLineLight>(goalY));
    }
    // The centre of a slot's quad: where the halo that wrote it stood (its pivot is its middle).
    static platform::Point slotCentre(const HaloParticleBatch& batch, int slot) {
        // A vertex begins with its x and y, and four vertices make a slot, so slot 2 covers
        // vertices 8 to 11. Averaging the corners cancels the quad's turn and scale and leaves the
        // position alone.
        double x = 0, y = 0;
        for (int v = 0; v < 4; ++v) {
            x += batch.vertexData()[static_cast<std::size_t>((slot * 4 + v) * HaloParticleBatch::VERTEX_FLOATS)];
            y += batch.vertexData()[static_cast<std::size_t>((slot * 4 + v) * HaloParticleBatch::VERTEX_FLOATS + 1)];
        }
        return {x / 4, y / 4};
    }
};

TEST_F(GoalLineLightTest, ItSitsFortyAboveTheGoalWithABandThirtyWiderThanTheViewOnEachSide) {
    const AppInfo::View view = AppInfo::view();
    GoalLineLight& g = goalLight(500);
    EXPECT_DOUBLE_EQ(g.goalY(), 460);
    EXPECT_DOUBLE_EQ(g.left(), -view.width / 2 - 30);
    EXPECT_DOUBLE_EQ(g.range(), view.width + 60);
    EXPECT_EQ(g.state(), GoalLineLight::STATE_NEUTRAL);
    EXPECT_DOUBLE_EQ(g.x(), 0);
    EXPECT_DOUBLE_EQ(g.y(), 0);
    EXPECT_EQ(g.actorGraphic()->parent(), manager.mainLayerBackground().get());
    ASSERT_EQ(g.haloLights().size(), 140u);
    // Every draw in the middle: a halo at the band's centre, still, rising at 2.5.
    const HaloLight& h = *g.haloLights()[0];
    EXPECT_DOUBLE_EQ(h.x(), g.left() + g.range() / 2);
    EXPECT_DOUBLE_EQ(h.y(), 460);
    // At 60 steps a second this life is 27 steps, the figure the life test below builds on.
    EXPECT_DOUBLE_EQ(h.life, 0.45);
    EXPECT_DOUBLE_EQ(h.vx, 0);
    EXPECT_DOUBLE_EQ(h.vy, -2.5);
    EXPECT_DOUBLE_EQ(h.ay, -0.055);
    EXPECT_DOUBLE_EQ(h.targetScale, 0.35);
    EXPECT_DOUBLE_EQ(h.scaleX(), 0);
    EXPECT_DOUBLE_EQ(h.rotation(), 0);
}

TEST_F(GoalLineLightTest, EachBatchHasAWholeShareOfSlotsAndEverySlotIsWrittenByExactlyOneHaloEachStep) {
    // The counts cover even and uneven shares: 4 frames give 35 slots with none left over, 3 give
    // 46 slots and 2 halos over, 9 give 15 slots and 5 over, and 140 give a single slot each.
    for (int frames : {1, 3, 4, 7, 9, 140}) {
        GoalLineLight& g = goalLight(500, frames);
        // The integer division rounds down, and the halos it leaves over are the ones without a
        // slot.
        const int slots = 140 / frames;
        ASSERT_EQ(static_cast<int>(g.haloParticleBatches().size()), frames);
        for (const auto& b : g.haloParticleBatches()) {
            EXPECT_EQ(b->numQuads(), slots) << frames << " frames";
            EXPECT_EQ(b->indexData().size(), static_cast<std::size_t>(slots) * 6);
        }
        for (std::size_t i = 0; i < 140; ++i) {
            // With 4 frames, halo 6 gets slot 1 and phase 2. Halos that share a slot number differ
            // in phase, so they are in different batches during the same step.
            EXPECT_EQ(g.haloLights()[i]->quadId, static_cast<int>(i) / frames);
            EXPECT_EQ(g.haloLights()[i]->counter, static_cast<int>(i) % frames) << "its phase";
        }
        for (int step = 0; step < 3; ++step) {
            // Spread the halos out so that each stands at a point of its own, and keep them alive
            // through the step (a rebirth would move a halo after it wrote its quad).
            for (std::size_t i = 0; i < 140; ++i) {
                // The halos have no speed across, so this x still holds after the step and tells
                // which halo wrote a slot.
                g.haloLights()[i]->setX(static_cast<double>(i) * 5 - 300);
                g.haloLights()[i]->life = 100;
            }
            // Maps batch and slot to the halo that is due to write them. It has to be filled
            // before the run, since the run advances the counters that choose the batch.
            std::map<std::pair<int, int>, std::size_t> writer;
            for (std::size_t i = 0; i < 140; ++i) {
                const HaloLight& h = *g.haloLights()[i];
                if (h.quadId < slots) writer[{h.counter % frames, h.quadId}] = i;
            }
            // A clash would overwrite an entry and make the map smaller, so the full size proves
            // both that slots are not shared and that none is left unwritten.
            EXPECT_EQ(writer.size(), static_cast<std::size_t>(frames * slots)) << "no two halos share a slot";
            manager.run();
            for (const auto& [slot, i] : writer) {
                const HaloLight& h = *g.haloLights()[i];
                const platform::Point c = slotCentre(*g.haloParticleBatches()[static_cast<std::size_t>(slot.first)], slot.second);
                // The vertices are stored as floats, hence the wider tolerance than for the halos'
                // own doubles.
                EXPECT_NEAR(c.x, h.x(), 1e-3) << frames << " frames, halo " << i;
                EXPECT_NEAR(c.y, h.y(), 1e-3) << frames << " frames, halo " << i;
            }
        }
        // The last 140 mod F halos have a slot one past the end and are never drawn.
        for (std::size_t i = static_cast<std::size_t>(slots * frames); i < 140; ++i)
            EXPECT_EQ(g.haloLights()[i]->quadId, slots);
        // Ends this light before the next frame count is tried; g and its halos must not be used
        // after the run.
        g.vanish();
        manager.run();
    }
}

TEST_F(GoalLineLightTest, AHaloRisesGrowsToMidLifeShrinksAndIsBornAgainAtTheLineKeepingItsPhase) {
    GoalLineLight& g = goalLight(500, 4);
    HaloLight& h = *g.haloLights()[6];
    const int phase = h.counter;
    ASSERT_EQ(phase, 2);
    // The scale changes by the same amount each step, sized to reach 0.35 in half a life: 0.7 /
    // 27, about 0.026.
    const double d = 0.35 * 2 / (0.45 * 60);
    double vy = -2.5, y = 460, scale = 0;
    // 0.45 s: it grows while its counter is below 13.5 and its life is over past 27, which its
    // counter, starting at 2, passes in the 26th step.
    for (int n = 0; n < 25; ++n) {
        manager.run();
        // The speed changes before the position, so the first step moves by -2.555 and puts the
        // halo at 457.445.
        vy += -0.055;
        y += vy;
        // The counter's value before the step decides the direction. Starting at 2, the halo grows
        // for 12 steps, with counters 2 to 13, and peaks near 0.31 instead of the full 0.35.
        scale += (n + phase) < 13.5 ? d : -d;
        ASSERT_NEAR(h.y(), y, 1e-9) << "step " << n;
        ASSERT_NEAR(h.scaleX(), scale, 1e-9) << "step " << n;
        ASSERT_NEAR(h.rotation(), std::remainder(0.1 * (n + 1), 2 * MathEx::PI), 1e-9);
    }
    // After 25 steps the counter is exactly 27, and the life ends only when it goes past that.
    EXPECT_FALSE(h.isLifeOver());
    manager.run();
    // 28 % 4 is 0. Restarting from plain zero would agree here by chance of the numbers, but for
    // other remainders it would send two halos to one slot.
    EXPECT_EQ(h.counter, (2 + 26) % 4) << "born again: the counter keeps its remainder, so the batch goes on in turn";
    // The newborn is not moved in the step of its rebirth, so it stands exactly on the line.
    EXPECT_DOUBLE_EQ(h.y(), 460);
    EXPECT_DOUBLE_EQ(h.scaleX(), 0);
}

TEST_F(GoalLineLightTest, AScrollMovesTheLineAndTheHalosAndBringsBackHalosThatDriftedOutOfTheBand) {
    GoalLineLight& g = goalLight(500, 4);
    HaloLight& out = *g.haloLights()[0];
    HaloLight& in = *g.haloLights()[1];
    out.setX(g.left() + g.range() + 12);
    in.setX(10);
    manager.run();
    EXPECT_GT(out.x(), g.left() + g.range()) << "drifting out alone does not wrap";
    // Taken after the run, because the step has already raised the halos.
    const double outX = out.x(), inY = in.y();
    manager.scroll(-5, 30);
    EXPECT_DOUBLE_EQ(g.goalY(), 430);
    // The scroll is taken off first and one whole range after it: 12 past the right edge becomes
    // 17 past, which is 17 inside the left edge.
    EXPECT_NEAR(out.x(), outX + 5 - g.range(), 1e-9);
    EXPECT_NEAR(in.x(), 15, 1e-9);
    EXPECT_NEAR(in.y(), inY - 30, 1e-9);
    // The light stays at the origin, since the line and the halos carry the scroll themselves.
    // Moving it too would shift them twice.
    EXPECT_DOUBLE_EQ(g.x(), 0);
}

TEST_F(GoalLineLightTest, TheHuesCycleEveryHundredFramesAndTheLightShowsOnlyWhileItsLineIsBelowTheTop) {
    GoalLineLight& g = goalLight(500, 4);
    // The hue advances by 0.02 in each draw and not in the game's steps.
    for (int f = 1; f <= 49; ++f) g.draw();
    EXPECT_NEAR(g.currentHue(), 0.98, 1e-9);
    platform::ColorMatrix turned;
    // The expected matrix is built by the same 49 small turns, so it gathers the same rounding as
    // the light's own.
    for (int f = 0; f < 49; ++f) turned.adjustHue(0.02);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_NEAR(g.hueFilter().values()[i], turned.values()[i], 1e-9);
    g.draw();
    EXPECT_DOUBLE_EQ(g.currentHue(), -1) << "after 50 frames the cycle starts again from a half turn back";
    platform::ColorMatrix rebuilt;
    // At the restart the matrix is made afresh from a single turn, which sheds the gathered
    // rounding and allows the tighter tolerance below.
    rebuilt.adjustHue(-1);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_NEAR(g.hueFilter().values()[i], rebuilt.values()[i], 1e-12);
    // From -1 to 1 is 2, or 100 draws of 0.02; the first cycle was half as long because it began
    // at 0.
    for (int f = 0; f < 100; ++f) g.draw();
    EXPECT_DOUBLE_EQ(g.currentHue(), -1) << "then once every 100 frames";
    // Every batch reads the one matrix: the constants are its 4 x 4 part and its offsets / 255.
    const auto constants = g.haloParticleBatches()[2]->colorMatrixConstants();
    // The matrix has rows of five with the offset last, while the constants have rows of four. Row
    // 1, column 1 is therefore 1 * 5 + 1 = 6 in one and 1 * 4 + 1 = 5 in the other.
    EXPECT_FLOAT_EQ(constants[5], static_cast<float>(g.hueFilter().values()[6]));
    EXPECT_FLOAT_EQ(constants[16], static_cast<float>(g.hueFilter().values()[4] / 255));

    EXPECT_TRUE(g.graphic().visible());
    // This brings the line from 460 to exactly 0, the first height at which it is hidden; the -1
    // further down puts it at 1 and shows it again.
    manager.scroll(0, 460);
    // Read after the scroll, so that only the halo's own rise can lower it.
    const double y = g.haloLights()[0]->y();
    // Visibility is settled in draw, so a scroll shows no effect on it until the next one.
    g.draw();
    EXPECT_FALSE(g.graphic().visible()) << "the line 40 above the goal reached the top edge";
    Level level(body);
    level.lock = true;
    body.levelPtr = &level;
    manager.run();
    EXPECT_LT(g.haloLights()[0]->y(), y) << "hidden and in a cut scene, the halos still rise";
    // The body must drop the local level before it is destroyed.
    body.levelPtr = nullptr;
    manager.scroll(0, -1);
    g.draw();
    EXPECT_TRUE(g.graphic().visible());
}

TEST_F(GoalLineLightTest, TheBurstFliesTheHalosApartFromTheRabbitFallingUntilTheyVanishNoneReborn) {
    GoalLineLight& g = goalLight(500, 4);
    HaloLight& level = *g.haloLights()[0];
    HaloLight& aside = *g.haloLights()[1];
    level.setX(30);
    level.setY(300);
    aside.setX(130);
    aside.setY(250);
    g.onOverGoal(30, 300);
    EXPECT_EQ(g.state(), GoalLineLight::STATE_GOAL);
    EXPECT_DOUBLE_EQ(level.vx, 0);
    // The usual 0.2 times the height difference would be 0 here and leave the halo without any
    // starting speed, so a difference of zero is given 1 instead.
    EXPECT_DOUBLE_EQ(level.vy, 1) << "level with the rabbit: straight down at 1";
    // Speed grows with distance from the crossing point: 130 - 30 = 100 across gives 7, and 50
    // above gives -10, which is upwards.
    EXPECT_DOUBLE_EQ(aside.vx, 0.07 * 100);
    EXPECT_DOUBLE_EQ(aside.vy, 0.2 * -50);
    // A life of 2 x 2 s, started near its middle at full size.
    EXPECT_DOUBLE_EQ(aside.ay, 0.2);
    EXPECT_DOUBLE_EQ(aside.life, 4);
    EXPECT_DOUBLE_EQ(aside.scaleX(), aside.targetScale);
    // Half of the 240 steps is 120, which is also a multiple of 4, so 121 keeps halo 1 at
    // remainder 1 and in its turn among the batches.
    EXPECT_EQ(aside.counter, 4 * 30 + 1);
    EXPECT_TRUE(aside.isGoalStatus);
    const double before = aside.x();
    manager.scroll(-2000, 0);
    EXPECT_DOUBLE_EQ(aside.x(), before + 2000) << "no wrap after the burst";
    // Undoes the test scroll before the flight is measured.
    manager.scroll(2000, 0);
    // Over its second half it shrinks; past 240 steps its life is over and it stays at scale 0.
    int steps = 0;
    // The limit makes a life that never ends fail the count below instead of hanging the test.
    while (!aside.isLifeOver() && steps < 1000) {
        manager.run();
        ++steps;
    }
    // The counter goes from 121 to 241, the first value past 240.
    EXPECT_EQ(steps, 120);
    EXPECT_NEAR(aside.vy, -10 + 0.2 * steps, 1e-9) << "falling";
    EXPECT_NEAR(aside.vx, 7, 1e-12) << "keeping its speed across";
    EXPECT_DOUBLE_EQ(aside.scaleX(), 0);
    const int counter = aside.counter;
    manager.run();
    EXPECT_DOUBLE_EQ(aside.scaleX(), 0) << "not born again";
    // The counter goes on after the life is over, although the halo stays invisible.
    EXPECT_EQ(aside.counter, counter + 1);
    for (const auto& h : g.haloLights()) EXPECT_TRUE(h->isGoalStatus);
}

// A game body that dispatches its events, as the play's does.
class DispatchingBody : public testsupport::FakeGameBody, public platform::EventDispatcher {};

TEST_F(GoalLineLightTest, EveryGoalLineLightOfThePlayBurstsOnTheOverGoalEventAndOnEachOneAfter) {
    DispatchingBody events;
    events.playerPtr = &rabbit;
    {
        // The lights listen on their manager's body, so this test needs a manager built on the
        // dispatching one. The inner block destroys it before the events it listens to.
        rabbit::ActorManager play(background, foreground, &events);
        media.frames = 2;
        auto& first = dynamic_cast<GoalLineLight&>(play.addObject(std::make_unique<GoalLineLight>(500)));
        // This line lies at -340, far from the crossing point, and still has to burst.
        auto& second = dynamic_cast<GoalLineLight&>(play.addObject(std::make_unique<GoalLineLight>(-300)));
        events.dispatchEventWith(GameEvent::OverGoal::NAME, std::any(GameEvent::OverGoal{40, 460, -20}));
        EXPECT_EQ(first.state(), GoalLineLight::STATE_GOAL);
        EXPECT_EQ(second.state(), GoalLineLight::STATE_GOAL);
        HaloLight& h = *first.haloLights()[0];
        EXPECT_DOUBLE_EQ(h.vy, 1) << "it stood level with the crossing point";
        h.setY(400);
        events.dispatchEventWith(GameEvent::OverGoal::NAME, std::any(GameEvent::OverGoal{40, 300, -20}));
        // The halo was moved to 400, so it is now 100 below the crossing at 300 and gets 20
        // downwards; the burst state does not block a new burst.
        EXPECT_DOUBLE_EQ(h.vy, 0.2 * 100) << "a second crossing bursts them again from there";
        play.dispose();
    }
    EXPECT_EQ(events.listenerCount(GameEvent::OverGoal::NAME), 0u) << "the lights stop listening when they go";
}

}  // namespace
