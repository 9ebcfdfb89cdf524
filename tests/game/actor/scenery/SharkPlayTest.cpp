// The shark in a whole play, with the game's body and rabbit: it takes a rabbit flying high over
// its row (a long jump, near the height the leap aims at), and the catch ends in a miss and a
// respawn without a second leap while the rabbit is down.
#include <gtest/gtest.h>

#include <cmath>

#include "display/CustomBlendMode.h"
#include "game/GameEvent.h"
#include "game/RabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/PlayActorFactory.h"
#include "game/actor/player/Player.h"
#include "game/actor/scenery/Shark.h"
#include "platform/runtime/EventLoop.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"
#include "utils/MathEx.h"

namespace rabbit {
namespace {

TEST(SharkPlayTest, ACaughtRabbitMissesAndRespawnsAndTheSharkLeapsOnlyOnceMeanwhile) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    MathEx::setRandomSource([] { return 0.5; });
    CustomBlendMode::registerAll();
    RabbitGameBody::Options options;
    options.factory = std::make_shared<PlayActorFactory>();
    testsupport::GamePlay play(testsupport::LevelMapBuilder("begin@0,0; normal@0,-420 radius=110; shark@-200,-720; "
                                                            "normal@0,-1150 radius=110; goal@0,-1700")
                                   .build(),
                               nullptr, options);
    auto& body = play.body();
    Shark* shark = nullptr;
    for (const auto& held : body.actorManager().systemPool().container())
        if (auto* s = dynamic_cast<Shark*>(held.get())) shark = s;
    ASSERT_NE(shark, nullptr);
    Player& r = play.rabbit();
    const auto standing = [&] { return body.state() == GameBodyState::Neutral && r.getPlayerState() == PlayerState::Stand; };
    play.step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1);
    // While the rabbit stands and aims the shark only swims.
    ASSERT_GE(play.stepUntil([&] { return play.jumpToNextStep(); }, 600), 0);
    ASSERT_GE(play.stepUntil(standing, 600), 0);
    EXPECT_EQ(body.state(), GameBodyState::Neutral);

    bool caught = false;
    for (int attempt = 0; attempt < 8 && !caught; ++attempt) {
        const auto jumpWhenComing = [&] {
            const double d = r.x() - shark->x();
            return standing() && !shark->attacking() &&
                   ((shark->dir() == 0 && d > 150 && d < 350) || (shark->dir() == -128 && -d > 150 && -d < 350)) &&
                   play.jumpToNextStep();
        };
        ASSERT_GE(play.stepUntil(jumpWhenComing, 1200), 0) << "attempt " << attempt;
        const int lives = r.life();
        play.stepUntil([&] { return shark->holdPlayer() || standing(); }, 600);
        if (!shark->holdPlayer()) continue;
        caught = true;
        EXPECT_EQ(r.getPlayerState(), PlayerState::Abducted);
        // Carried under: the miss comes once the rabbit is below the water; the leap goes on to
        // its end, and while the rabbit is down no second leap begins.
        int leaps = 0;
        bool wasAttacking = true;
        ASSERT_GE(play.stepUntil(
                      [&] {
                          if (shark->attacking() && !wasAttacking) ++leaps;
                          wasAttacking = shark->attacking();
                          return standing();
                      },
                      1200),
                  0);
        EXPECT_EQ(leaps, 0);
        EXPECT_EQ(play.eventsOf<GameEvent::Miss>().size(), 1u);
        EXPECT_EQ(r.life(), lives - 1);
        EXPECT_TRUE(r.modelVisible()) << "shown again on its respawn step";
    }
    EXPECT_TRUE(caught) << "the shark took the rabbit crossing its row";
}

}  // namespace
}  // namespace rabbit
