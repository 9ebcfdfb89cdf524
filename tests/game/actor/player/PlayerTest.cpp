/*
 * Drives the rabbit through whole steps of a play and checks aiming and jump speeds, flight,
 * landing, falls, misses, respawns, the goal run, idling and sleep. start() builds a play past its
 * entry; pull() or dropAt() then brings the rabbit into the wanted situation, and the tests count
 * steps up to the next state. Coordinates are scrolled by the camera, so places are read late or
 * compared with a step's own. Ground distances count y by 1.5, while touches are given in screen
 * units. Where both matter, the states of rabbit and body are checked together.
 */
#include "game/actor/player/Player.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/GameEvent.h"
#include "game/actor/player/Guide.h"
#include "animation/controller/NormalController.h"
#include "game/level/GoalData.h"
#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "input/TouchInput.h"
#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Model3D.h"
#include "support/ModelFixtures.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"
#include "utils/MathEx.h"

namespace rabbit {
namespace {

using testsupport::GamePlay;
using testsupport::LevelMapBuilder;

// The plain step 500 ahead has the unique id 1, by which the landing tests look it up.
nlohmann::json twoSteps() { return LevelMapBuilder("begin@0,0; normal@0,-500 radius=100; goal@0,-1200").build(); }

// A play with the plain rabbit model loaded, so that labels can be read back.
class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() { media->models["USAGI_0001"] = std::make_shared<NormalController>(testsupport::labelledRabbitModel()); }

    // A play of the map whose entry has ended; settled, the camera has caught up with the
    // rabbit, so that nothing moves under a touch.
    std::unique_ptr<GamePlay> start(const nlohmann::json& map = twoSteps(), bool settled = true) {
        // The 150 settling steps also count as standing time, so a test that measures idle time
        // from the entry passes false.
        auto p = std::make_unique<GamePlay>(map);
        p->step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1);
        if (settled) p->step(150);
        return p;
    }
    // Touch at the feet, pull to (x + dx, y + dy), hold one step; the aim is running.
    static void pull(GamePlay& p, double dx, double dy) {
        Player& r = p.rabbit();
        // The feet are read once before the press, and the target is worked out from that place.
        // The finger is left down: the caller releases it and runs the step in which the jump
        // starts.
        const double x = r.x(), y = r.y();
        p.press(x, y);
        p.step(2);
        p.moveTo(x + dx, y + dy);
        p.step();
    }
    // Sends the rabbit flying for a step, then puts it at the point `where` gives (read after
    // that step's camera move) coming straight down at vz, and runs the step in which it arrives.
    static void dropAt(GamePlay& p, const std::function<std::array<double, 3>()>& where, double vz) {
        Player& r = p.rabbit();
        r.changePlayerState(PlayerState::Jump, false);
        p.body().changeState(GameBodyState::Jump);
        p.step();
        // The function is called here and not by the caller, because the step just run may have
        // scrolled the level; coordinates taken earlier would miss the target.
        const auto [x, y, z] = where();
        r.setX(x);
        r.setY(y);
        r.setZ(z);
        // All three speeds are overwritten, so nothing of the take-off is left and the arrival
        // depends on vz alone.
        r.setVx(0);
        r.setVy(0);
        r.setVz(vz);
        p.step();
    }
    std::string label(const Player& r) const { return r.controller()->usagi()->currentLabel(); }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::ScopedLevelMedia media;
};

TEST_F(PlayerTest, AnAimStartsOnlyWhenTheTouchComesWithinEightyOfTheFeet) {
    auto play = start();
    Player& r = play->rabbit();
    // Begins near the middle (standby) but 100 from the feet: no aim yet.
    play->press(r.x() + 100, r.y());
    play->step(2);
    EXPECT_EQ(play->body().state(), GameBodyState::GrappleStandby);
    EXPECT_EQ(r.getPlayerState(), PlayerState::Stand);
    // 79 is just inside the 80. The finger was down all the time, so an aim can also start by
    // sliding closer, not only by a new touch.
    play->moveTo(r.x() + 79, r.y());
    play->step();
    EXPECT_EQ(r.getPlayerState(), PlayerState::Grapple);
    EXPECT_EQ(play->body().state(), GameBodyState::Grapple);
    EXPECT_EQ(label(r), "ready");
}

TEST_F(PlayerTest, ThePullGivesTheJumpSpeeds) {
    struct Case {
        double pull;  // ground pull straight down the screen
        double rate;  // the mud's jump rate, 1 elsewhere
        double vz;
    };
    // Up to 252 the upward speed grows with the pull; from there it is held at 24; beyond 340
    // nothing grows; the mud scales all three.
    for (Case c : {Case{120, 1, -120 / 18.0 - 10}, Case{252, 1, -24}, Case{300, 1, -24}, Case{340, 1, -24},
                   Case{500, 1, -24}, Case{252, 0.65, -24 * 0.65}, Case{120, 0.65, (-120 / 18.0 - 10) * 0.65}}) {
        auto play = start();
        Player& r = play->rabbit();
        r.setJumpRate(c.rate);
        // Straight down, the screen distance counts 1.5 times on the ground, so a ground pull of
        // 120 is a touch 80 below the feet.
        pull(*play, 0, c.pull / 1.5);
        play->release();
        play->step();
        ASSERT_EQ(r.getPlayerState(), PlayerState::Jump) << c.pull;
        // The ground speed goes on growing after the upward speed is held: 252 gives 252 / 1.5 /
        // 20 = 8.4, and from 340 on it stays at 11.33.
        const double p = std::min(c.pull, 340.0);
        EXPECT_NEAR(r.vx(), 0, 1e-9);
        EXPECT_NEAR(r.vy(), -p / 1.5 / 20 * c.rate, 1e-9) << c.pull;
        // The first flight step ran in the release step: vz took one step of gravity.
        EXPECT_NEAR(r.vz(), c.vz + 0.8, 1e-9) << c.pull << " at " << c.rate;
        EXPECT_DOUBLE_EQ(r.jumpAngle(), 64);
        EXPECT_EQ(play->factory->count("JumpSmoke"), 1);
        EXPECT_EQ(play->factory->count("ShockWave 0.7"), 1);
        EXPECT_TRUE(std::find(media->sounds.begin(), media->sounds.end(), "SE_PLAYER_JUMP") != media->sounds.end());
    }
}

TEST_F(PlayerTest, APullTurnedBeyondTheRangeIsHeldAtTheLimitAndMeasuredAcross) {
    struct Case {
        double dx, dy;
        double facing;
        double pull;
    };
    // The facing is held between 12 and 116, 52 to either side of the straight 64. Out there only
    // the sideways part of the pull counts: (-150, -100) gives 150, although its ground length is
    // hypot(150, 150) = 212.
    for (Case c : {Case{-200, 0, 116, 200}, Case{200, 0, 12, 200}, Case{-150, -100, 116, 150}, Case{150, -60, 12, 150}}) {
        auto play = start();
        Player& r = play->rabbit();
        const double x = r.x();
        pull(*play, c.dx, c.dy);
        EXPECT_DOUBLE_EQ(r.jumpAngle(), c.facing) << c.dx << "," << c.dy;
        play->release();
        play->step();
        ASSERT_EQ(r.getPlayerState(), PlayerState::Jump);
        EXPECT_NEAR(r.vx(), -MathEx::vx(c.facing, c.pull) / 20, 1e-9);
        EXPECT_GT(std::abs(r.x() - x), 0);
    }
}

TEST_F(PlayerTest, AShortPullIsCancelledWithoutAJump) {
    auto play = start();
    Player& r = play->rabbit();
    // 79 screen units below: a ground pull of 118.5, short of 120.
    pull(*play, 0, 79);
    EXPECT_FALSE(r.guide().graphic().visible()) << "no guide for a short pull";
    // Taken while the finger is still down, so any sound made by the release itself would show.
    const auto sounds = media->sounds.size();
    play->release();
    play->step();
    EXPECT_EQ(r.getPlayerState(), PlayerState::Stand);
    EXPECT_EQ(play->body().state(), GameBodyState::Neutral);
    EXPECT_EQ(play->factory->count("JumpSmoke"), 0);
    EXPECT_EQ(media->sounds.size(), sounds);
    // A cancelled aim must not cost a stroke either.
    EXPECT_EQ(play->body().strokes(), 0);
}

TEST_F(PlayerTest, TheGuideEndsWhereTheSimulatedFlightComesBackDownAndTheMarkerGrowsInFlight) {
    auto play = start();
    Player& r = play->rabbit();
    pull(*play, 0, 150);
    Guide& g = r.guide();
    ASSERT_TRUE(g.graphic().visible());
    // A touch 150 below is a ground pull of 225, which gives 7.5 up the screen and 12.5 + 10 =
    // 22.5 upward.
    const double jvy = -225 / 1.5 / 20;
    const double jvz = -225 / 18.0 - 10;
    const Point end = Player::predictLanding(r.x(), r.y(), 0, jvy, jvz);
    EXPECT_NEAR(g.x(), end.x, 1e-6);
    EXPECT_NEAR(g.y(), end.y, 1e-6);
    EXPECT_DOUBLE_EQ(g.marker().scaleX(), 1);
    ASSERT_TRUE(g.trajectory());
    EXPECT_FALSE(g.trajectory()->empty());
    // Simulated by hand: add the speeds, then the flight's vertical update, until below -10.
    double z = -10, vz = jvz, y = r.y() - 1;
    int n = 0;
    do {
        // The order matters: place first with the old speeds, then gravity and drag. With n at 0
        // the first step has no drag.
        y += jvy;
        z += vz;
        vz += 0.8 - std::min(0.0005 * n, 0.05) * vz;
        ++n;
    } while (z <= -10);
    EXPECT_NEAR(end.y, y, 1e-9);

    play->release();
    play->step();
    EXPECT_DOUBLE_EQ(g.marker().scaleX(), 1.2);
    EXPECT_FALSE(g.trajectory()) << "in flight only the marker";
    play->step(20);
    EXPECT_DOUBLE_EQ(g.marker().scaleX(), 1.2);
    // The marker keeps its flight size until the landing; the next aim has to set it back to 1.
    play->stepUntil([&r] { return r.getPlayerState() == PlayerState::Stand; }, 200);
    pull(*play, 0, 150);
    EXPECT_DOUBLE_EQ(g.marker().scaleX(), 1);
}

TEST_F(PlayerTest, TheFlightFallsWithAGrowingDragAndChangesItsLabelAtTheTop) {
    auto play = start();
    Player& r = play->rabbit();
    pull(*play, 0, 150);
    play->release();
    play->step();
    EXPECT_EQ(label(r), "jumpup_s");
    // The release step was flight step 0, so the sum goes on from its speed with count 1.
    double vz = r.vz();
    for (int count = 1; count < 30; ++count) {
        play->step();
        // The drag grows by 0.0005 a step up to 0.05, a limit reached at count 100 and so not in
        // these 30 steps.
        const double k = std::min(0.0005 * count, 0.05);
        vz += 0.8 - k * vz;
        ASSERT_NEAR(r.vz(), vz, 1e-9) << count;
        // Positive vz is downward, so this is the first step past the top. Even without drag -21.7
        // + 29 x 0.8 = 1.5, so the loop does get there.
        if (vz > 0) {
            EXPECT_EQ(label(r), "jumpdown_s");
        }
    }
}

TEST_F(PlayerTest, ALandingOffTheDiscHoversThirtyStepsTowardTheCentre) {
    auto play = start();
    Player& r = play->rabbit();
    StepData& far = *play->body().level()->getStepFromUniqueId(1);
    // Put the rabbit over the rim of the far step, falling.
    dropAt(*play, [&far] { return std::array<double, 3>{far.x + far.radius + 20, far.y, far.top() - 1}; }, 2);
    ASSERT_EQ(r.getPlayerState(), PlayerState::Hover);
    // Measured from the step's centre, so a scroll during the hover does not count as movement.
    const double offset0 = r.x() - far.x;
    int steps = play->stepUntil([&r] { return r.getPlayerState() != PlayerState::Hover; }, 100);
    EXPECT_EQ(steps, 30) << "lands at count 30";
    EXPECT_EQ(r.getPlayerState(), PlayerState::Stand);
    EXPECT_NEAR(offset0 - (r.x() - far.x), 30, 1e-6) << "one ground unit a step toward the centre";
    EXPECT_EQ(r.getLandingStep(), &far);
    ASSERT_TRUE(r.getRespawnPoint());
    // The respawn point is stored relative to the step's centre. Some 120 - 30 = 90 lies within
    // the radius of 100, so it is kept as it is and not moved to the rim.
    EXPECT_NEAR(r.getRespawnPoint()->x, offset0 - 30, 1e-6);
}

TEST_F(PlayerTest, TheRespawnPointOfARabbitOutsideTheDiscLiesOnTheRimInTheSameDirection) {
    auto play = start();
    Player& r = play->rabbit();
    StepData& far = *play->body().level()->getStepFromUniqueId(1);
    struct Case {
        double dx, dy;
    };
    // With radius 100: (120, 0) comes back as (100, 0), and (0, -90), 135 on the ground, as (0,
    // -66.7). (-100, 50) is hypot(100, 75) = 125 away and becomes (-80, 40), while (40, 10) is
    // inside and stays.
    for (Case c : {Case{120, 0}, Case{0, -90}, Case{-100, 50}, Case{40, 10}}) {
        r.setX(far.x + c.dx);
        r.setY(far.y + c.dy);
        r.updateRespawnPoint(far);
        ASSERT_EQ(r.respawn().step(), &far);
        const Point p = *r.getRespawnPoint();
        const double ground = std::hypot(c.dx, c.dy * 1.5);
        if (ground <= far.radius) {
            EXPECT_NEAR(p.x, c.dx, 1e-9);
            EXPECT_NEAR(p.y, c.dy, 1e-9);
        } else {
            EXPECT_NEAR(std::hypot(p.x, p.y * 1.5), far.radius, 1e-9) << c.dx << "," << c.dy;
            // Both sides are multiplied out, which checks size and direction together: a point on
            // the opposite side of the rim would pass the distance check but fail here.
            EXPECT_NEAR(p.x * ground, c.dx * far.radius, 1e-6);
            EXPECT_NEAR(p.y * ground, c.dy * far.radius, 1e-6);
        }
    }
    EXPECT_FALSE(play->eventsOf<GameEvent::AutosaveRequired>().empty());
}

TEST_F(PlayerTest, ARabbitSlippingOffPanicsSinksAndFallsInTheThirtySecondStep) {
    auto play = start();
    Player& r = play->rabbit();
    play->step(5);
    // 300 sideways is well off the start pad, with no step of this map underneath.
    r.setX(r.x() + 300);
    play->step();
    ASSERT_EQ(r.getPlayerState(), PlayerState::StandToFall);
    EXPECT_EQ(label(r), "panic");
    // The standing work of the first delay step sets vz to 0; from then on it grows.
    int steps = 1;
    double vz = 0;
    while (r.getPlayerState() == PlayerState::StandToFall && steps < 100) {
        // Checked before each step, so the expected values run 0, 0.08, 0.16 and so on. The count
        // starts at 1 because the step that began the delay has already run.
        EXPECT_NEAR(r.vz(), vz, 1e-9);
        play->step();
        vz += 0.08;
        ++steps;
    }
    EXPECT_EQ(steps, 32) << "the fall starts in the 32nd step of the delay";
    EXPECT_EQ(r.getPlayerState(), PlayerState::Fall);
    // The body has no fall of its own: it treats the fall as a jump in progress.
    EXPECT_EQ(play->body().state(), GameBodyState::Jump);
    steps = play->stepUntil([&r] { return r.getPlayerState() == PlayerState::Miss; }, 100);
    EXPECT_EQ(steps, 30);
}

TEST_F(PlayerTest, WithinTheFallDelayATouchStillAimsAndTheJumpStartsFromMinusTen) {
    auto play = start();
    Player& r = play->rabbit();
    r.setX(r.x() + 300);
    // 10 of the delay's 32 steps, which leaves time to aim before the fall would start.
    play->step(10);
    ASSERT_EQ(r.getPlayerState(), PlayerState::StandToFall);
    pull(*play, 0, 150);
    // The aim has its own state here, so the rabbit is still known to be slipping off while the
    // finger is down.
    EXPECT_EQ(r.getPlayerState(), PlayerState::GrappleToFall);
    play->release();
    play->step();
    EXPECT_EQ(r.getPlayerState(), PlayerState::Jump);
    // The last two terms cancel, which leaves -10 plus the take-off speed: -10 + (-21.7 - 0.8) =
    // -32.5. The height the rabbit had sunk to in the delay does not enter.
    EXPECT_NEAR(r.z(), -10 + r.vz() - 0.8 - (-225 / 18.0 - 10) + (-225 / 18.0 - 10), 1);
}

TEST_F(PlayerTest, AMissCostsTheLifeAtItsFirstStepAfterTheAutosaveAndRipplesTwice) {
    auto play = start();
    Player& r = play->rabbit();
    std::vector<int> livesAtSave;
    // The handler runs while the save is being raised, so it reads the lives as they are at that
    // moment; looking after the step would always give the lowered number.
    play->body().on<GameEvent::AutosaveRequired>([&](const GameEvent::AutosaveRequired& e) {
        if (e.gameProgressState == "miss") livesAtSave.push_back(r.life());
    });
    r.setX(r.x() + 300);
    play->step();
    // Ripples made before the miss would shift the indexes read below.
    play->factory->water->dips.clear();
    r.changePlayerState(PlayerState::Miss, false);
    play->step();
    EXPECT_EQ(livesAtSave, std::vector<int>{3}) << "the save holds the lives from before the miss";
    EXPECT_EQ(r.life(), 2);
    EXPECT_EQ(r.missCount(), 1);
    EXPECT_EQ(play->eventsOf<GameEvent::Miss>().size(), 1u);
    EXPECT_FALSE(r.modelVisible());
    EXPECT_EQ(play->factory->count("WaterImpact"), 1);
    EXPECT_EQ(play->factory->count("splash 20 0,1.5 6,14"), 1);
    const auto& entries = play->body().getGameLog().outputArray();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["action"], 0);
    play->step(39);
    // Each of the 40 steps queues a prior ripple; its radius is read back from the dips of
    // width 3 r and height 2 r, less the growth of one step in the queue.
    const auto& dips = play->factory->water->dips;
    std::vector<double> radii;
    // Every second dip is taken. In the queue a radius grows by 5, which is 15 in the width, so a
    // first width of 15 stands for a radius of 0.
    for (std::size_t i = 0; i < dips.size(); i += 2) radii.push_back((dips[i].width - 15) / 3);
    ASSERT_GE(radii.size(), 40u);
    EXPECT_NEAR(radii[0], 0, 1e-9);
    // Each ripple grows by 2.4 a step: 19 x 2.4 = 45.6. The second starts at 10.5 in the 21st step
    // and ends at 10.5 + 45.6 = 56.1.
    EXPECT_NEAR(radii[19], 45.6, 1e-9);
    EXPECT_NEAR(radii[20], 10.5, 1e-9);
    EXPECT_NEAR(radii[39], 56.1, 1e-9);
    // 1 + 39 + 40 = 80 steps of the miss have now run, and the respawn comes with the next one.
    play->step(40);
    EXPECT_EQ(r.getPlayerState(), PlayerState::Miss);
    play->step();
    EXPECT_EQ(r.getPlayerState(), PlayerState::Stand) << "respawned at count 80";
    EXPECT_EQ(r.getLandingStep(), play->body().level()->getBeginStep());
    EXPECT_EQ(r.respawn().blinkTime(), 50);
    EXPECT_EQ(play->eventsOf<GameEvent::Respawned>().size(), 1u);
    EXPECT_EQ(play->body().autoScrollSpeed() > 0, true);
}

TEST_F(PlayerTest, TheRespawnBlinkFlipsTheGraphicForFiftySteps) {
    auto play = start();
    Player& r = play->rabbit();
    r.setX(r.x() + 300);
    play->step();
    r.changePlayerState(PlayerState::Miss, false);
    play->stepUntil([&r] { return r.getPlayerState() == PlayerState::Stand; }, 100);
    int flips = 0;
    bool was = r.graphic().visible();
    // Ten steps more than the blink lasts, so that flips going on after its end would be counted
    // too.
    for (int i = 0; i < 60; ++i) {
        play->step();
        if (r.graphic().visible() != was) ++flips;
        was = r.graphic().visible();
        EXPECT_EQ(r.modelVisible(), r.graphic().visible());
    }
    // One either way allows for where the first and the last flip fall. The rabbit must end up
    // visible, whatever the number.
    EXPECT_GE(flips, 49);
    EXPECT_LE(flips, 51);
    EXPECT_TRUE(r.graphic().visible());
    EXPECT_EQ(r.respawn().blinkTime(), 0);
}

TEST_F(PlayerTest, TheExtraGoalJumpHappensOnlyWithinNinetyOfTheLine) {
    struct Case {
        double beyond;
        PlayerState state;
    };
    for (Case c : {Case{10, PlayerState::Jump}, Case{89, PlayerState::Jump}, Case{120, PlayerState::Goal}}) {
        auto play = start();
        Player& r = play->rabbit();
        GoalData& goal = *play->body().level()->getGoal();
        // Just above the goal's top and falling at 3, so the arrival falls in the step that dropAt
        // runs.
        dropAt(*play, [&] { return std::array<double, 3>{0, goal.y - c.beyond, goal.top() - 0.5}; }, 3);
        EXPECT_EQ(r.getPlayerState(), c.state) << c.beyond;
        // The state alone would not prove it: a rabbit that had simply flown on would be in Jump
        // as well.
        EXPECT_EQ(r.isJumpAfterGoal(), c.state == PlayerState::Jump) << c.beyond;
        if (c.state == PlayerState::Jump) {
            EXPECT_DOUBLE_EQ(r.vy(), -8);
            EXPECT_DOUBLE_EQ(r.vx(), 0);
        }
    }
}

TEST_F(PlayerTest, TheGoalRunAutosavesThenClearsAndRunsOffAfterTheGoalMotion) {
    auto play = start();
    Player& r = play->rabbit();
    r.changePlayerState(PlayerState::Goal);
    EXPECT_EQ(play->body().state(), GameBodyState::Clear);
    ASSERT_FALSE(play->events.empty());
    // The save has to be the last event of the change of state; it is raised within the call,
    // before any step has run.
    EXPECT_EQ(play->events.back().type, GameEvent::AutosaveRequired::NAME);
    EXPECT_EQ(label(r), "goal_landing");
    play->step(Player::GOAL_MOTION_LENGTH);
    // The run must wait until both goal labels have played; moving earlier would slide the rabbit
    // along in its landing pose.
    EXPECT_DOUBLE_EQ(r.vy(), 0) << "standing through the two goal labels";
    play->step();
    EXPECT_NEAR(r.vy(), -320.0 / 93, 1e-12);
}

TEST_F(PlayerTest, IdleMotionsComeEvery420StepsThreeTimesThenTheRabbitSleeps) {
    // Alternate draws, so that every idle motion differs from the one before.
    bool high = false;
    // The first draw gives 0.999, the next 0, and so on. With real random numbers the same motion
    // could come twice running, and the label would not show the change.
    MathEx::setRandomSource([&high] { return (high = !high) ? 0.999 : 0.0; });
    auto play = start(twoSteps(), false);
    Player& r = play->rabbit();
    std::vector<int> changes;
    std::string last = label(r);
    for (int count = 1; count <= 2000; ++count) {
        play->step();
        if (label(r) != last) changes.push_back(count);
        last = label(r);
        if (count == 1970) {
            EXPECT_FALSE(r.slept());
        }
    }
    // The source refers to the local variable high, so it has to be taken out before the test
    // returns.
    MathEx::setRandomSource({});
    // The body switched the rabbit to "stand" after its step, so the count-0 work runs again in
    // the next step: the stand counter reads n in the (n + 1)-th step after the entry.
    EXPECT_EQ(changes, (std::vector<int>{421, 841, 1261, 1801})) << "no idle motion near the sleep";
    EXPECT_EQ(label(r), "wait_sleep_s");
    // The label for falling asleep starts at 1801, but slept() turns true only after step 1970,
    // once the rabbit is really asleep.
    EXPECT_TRUE(r.slept());
    EXPECT_GE(play->factory->count("ReelCommonEffect sleep"), 1);
}

TEST_F(PlayerTest, ARotatingStepMakesTheRabbitDizzyAt1884) {
    auto play = start(LevelMapBuilder("begin@0,0; rotator@0,-500 radius=100 rotatorSpeed=2; goal@0,-1200").build());
    Player& r = play->rabbit();
    StepData& rot = *play->body().level()->getStepFromUniqueId(1);
    ASSERT_TRUE(rot.behavior().dizzily());
    // Landing by a drop starts the standing time at a known step, as the exact count below
    // requires.
    dropAt(*play, [&rot] { return std::array<double, 3>{rot.x, rot.y, rot.top() - 1}; }, 2);
    ASSERT_EQ(r.getLandingStep(), &rot);
    ASSERT_EQ(r.getPlayerState(), PlayerState::Stand);
    const int standSteps = 1884;
    play->step(standSteps - 1);
    EXPECT_FALSE(r.slept());
    play->step();
    EXPECT_TRUE(r.slept());
    // A step that makes dizzy ends the idle time in its own label instead of the sleeping one,
    // though slept() is true for both.
    EXPECT_EQ(label(r), "wait_dizzy_s");
}

TEST_F(PlayerTest, WakingLasts116StepsAndASleeperOffItsStepFallsInsteadOfHanging) {
    auto play = start();
    Player& r = play->rabbit();
    play->stepUntil([&r] { return r.slept(); }, 2000);
    ASSERT_TRUE(r.slept());
    play->press(500, 200);
    play->step();
    EXPECT_EQ(play->body().state(), GameBodyState::Wakeup);
    EXPECT_EQ(r.getPlayerState(), PlayerState::Wakeup);
    EXPECT_FALSE(r.slept());
    EXPECT_EQ(label(r), "wait_sleep_e");
    play->release();
    // The step that took the touch is not included in the 116.
    int steps = play->stepUntil([&] { return play->body().state() == GameBodyState::Neutral; }, 300);
    EXPECT_EQ(steps, 116);
    EXPECT_EQ(r.getPlayerState(), PlayerState::Stand);

    // A sleeper whose step is gone: the wake-up ends in a fall, not in a wait for ever.
    play->stepUntil([&r] { return r.slept(); }, 2000);
    play->press(500, 200);
    play->step();
    play->release();
    // Moved after the waking has begun, so the missing step has to be noticed when it ends.
    r.setX(r.x() + 300);
    steps = play->stepUntil([&r] { return r.getPlayerState() == PlayerState::Fall; }, 200);
    EXPECT_GT(steps, 0);
    // The limit covers the fall, the miss and the respawn together.
    steps = play->stepUntil([&r] { return r.getPlayerState() == PlayerState::Stand; }, 300);
    EXPECT_GT(steps, 0) << "missed and respawned";
}

TEST_F(PlayerTest, AValueOutsideTheStatesIsAProgrammingError) {
    auto play = start();
    EXPECT_THROW(play->rabbit().changePlayerState(static_cast<PlayerState>(99)), platform::Error);
    // The bad value is refused without touching the state the rabbit had.
    EXPECT_EQ(play->rabbit().getPlayerState(), PlayerState::Stand);
}

TEST_F(PlayerTest, TheModelIsPlacedFromTheRabbitsPosition) {
    auto play = start();
    Player& r = play->rabbit();
    // The model gets its place when drawn, so reading it without this call could show an older
    // one.
    r.draw();
    const auto& model = *r.controller()->model();
    EXPECT_FLOAT_EQ(model.x(), static_cast<float>(r.x()));
    // Screen y and height z are added into one depth: the sum is measured from 960, stretched by
    // 1.5 and turned round, so a rabbit further ahead or higher up gets a larger model z. When y +
    // 15 + z is 960, just the offset of -300 x 1.4875 = -446.25 is left.
    EXPECT_FLOAT_EQ(model.z(), static_cast<float>(-(r.y() + 15 + r.z() - 960) * 1.5 - 300 * (714.0 / 480)));
    EXPECT_FLOAT_EQ(model.scale(), static_cast<float>(2 * 714.0 / 480));
}

}  // namespace
}  // namespace rabbit
