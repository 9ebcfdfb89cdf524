// Tearing a play down in any order: the level first, while the actor manager and its views are
// still there and still draw.
#include <gtest/gtest.h>

#include "game/RabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "platform/runtime/EventLoop.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"

namespace rabbit {
namespace {

// Plays a small level past the player's entrance, disposes of the level, and then keeps using what
// still refers to it. The steps and their behaviours stay reachable through the level after
// disposal, so the actor manager's views and the tests can go on calling them. Each test records
// positions before or right after disposal and compares them after further calls. The body is
// disposed of last, which disposes of the level a second time.
class LevelDisposal : public ::testing::Test {
protected:
    LevelDisposal() { play.step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1); }
    Level& level() { return *play.body().level(); }
    StepData& ahead() { return *level().getStepFromUniqueId(1); }

    // Declared before the play, so that the loop exists when the play is built and is destroyed
    // after it.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::GamePlay play{
        testsupport::LevelMapBuilder("begin@0,0; normal@0,-500 radius=100; goal@0,-1200").build()};
};

TEST_F(LevelDisposal, TheViewsOfADisposedLevelStillRunDrawAndSortWhereTheStepsLastWere) {
    const Point criterion = ahead().behavior().getGraphicCriterion();
    const double viewTop = ahead().behavior().viewTop();
    level().dispose();
    ActorManager& actors = play.body().actorManager();
    actors.run();
    actors.draw();
    // The second draw has no run before it, so drawing must also work without a fresh update.
    actors.draw();
    EXPECT_EQ(ahead().behavior().getGraphicCriterion().x, criterion.x);
    EXPECT_EQ(ahead().behavior().getGraphicCriterion().y, criterion.y);
    EXPECT_EQ(ahead().behavior().viewTop(), viewTop);
    // The rest of the body goes after; nothing is left to fail.
    play.body().dispose();
}

TEST_F(LevelDisposal, AStepsHooksDoNothingOnceItsLevelIsDisposedAndNoStepHoldsTheGameBody) {
    StepData& s = ahead();
    IPlayer& rabbit = *play.body().player();
    level().dispose();
    for (StepData* step : level().getAllSteps()) {
        EXPECT_EQ(step->gameBody, nullptr);
        EXPECT_TRUE(step->isBehaviorDisposed());
    }
    const double z = s.z, rotation = s.rotation;
    IStepBehavior& b = s.behavior();
    EXPECT_FALSE(b.isCausingWave());
    EXPECT_FALSE(b.isLandable());
    EXPECT_FALSE(b.isTouchingGhost(rabbit));
    EXPECT_FALSE(b.hasLandingEffect());
    b.onPlayerLanding(rabbit);
    b.onLandedPlayerUpdate(rabbit);
    b.onPlayerJumping(rabbit);
    b.onPlayerCollision(rabbit);
    b.onPlayerAway(rabbit);
    b.addLandingEffect(rabbit);
    b.onUpdate();
    // Time moves on by eight seconds so that a timer or animation started by one of the hooks
    // above would show as a changed height or rotation.
    loop.advance(8000);
    EXPECT_EQ(s.z, z);
    EXPECT_EQ(s.rotation, rotation);
    EXPECT_TRUE(b.getDataOnSave().empty());
    // A second disposal (the body's own) changes nothing.
    level().dispose();
    play.body().dispose();
    // The behaviour is still the same object, so references held by others did not dangle.
    EXPECT_EQ(&s.behavior(), &b);
}

}  // namespace
}  // namespace rabbit
