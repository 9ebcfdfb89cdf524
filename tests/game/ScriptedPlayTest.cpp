// A whole stage played headless through the real body and rabbit: touches aimed at each next
// step, from the entry to the clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameEvent.h"
#include "game/RabbitGameBody.h"
#include "game/actor/player/Player.h"
#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "platform/runtime/EventLoop.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"

namespace rabbit {
namespace {

// A sample stage: steps of several sizes and sides, one of them moving, then the goal.
nlohmann::json sampleStage() {
    return testsupport::LevelMapBuilder(
               "begin@0,0;"
               "normal@60,-420 radius=90;"
               "normal@-80,-840 radius=80;"
               "dirt@0,-1280 radius=100;"
               "normal@60,-1600 radius=90 motion=horizontal moveRadius=20 moveSpeed=1;"
               "normal@0,-2050 radius=100;"
               "goal@0,-2600")
        .build();
}

// Whether `wanted` appears in `names` in this order (other events may lie between).
bool inOrder(const std::vector<std::string>& names, const std::vector<std::string>& wanted) {
    auto it = names.begin();
    for (const auto& w : wanted) {
        it = std::find(it, names.end(), w);
        if (it == names.end()) return false;
        ++it;
    }
    return true;
}

TEST(ScriptedPlayTest, AStageIsPlayedFromTheStartStepToTheClear) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::GamePlay play(sampleStage());
    const int steps = play.playToClear(6000);
    ASSERT_GT(steps, 0) << "the play reaches the clear; events: " << ::testing::PrintToString(play.eventNames());
    const auto names = play.eventNames();
    EXPECT_TRUE(inOrder(names, {"game_start", "autosaveRequired", "overGoal", "autosaveRequired", "goal", "clear"}))
        << ::testing::PrintToString(names);
    EXPECT_EQ(std::count(names.begin(), names.end(), "game_start"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "miss"), 0) << "every jump came down on its step";
    EXPECT_EQ(std::count(names.begin(), names.end(), "overGoal"), 1);
    EXPECT_EQ(names.back(), "clear");
    // One stroke per step of the stage, one more over the goal line.
    EXPECT_EQ(play.body().strokes(), 6);
    EXPECT_EQ(play.body().state(), GameBodyState::Clear);
    EXPECT_EQ(play.rabbit().getPlayerState(), PlayerState::Goal);
    EXPECT_GT(play.body().time(), 0);
    // The clock ran from the first jump and stood through the clear's 281 steps.
    EXPECT_LE(play.body().time(), (steps - 94 - 281) / 60.0 + 0.005);
    EXPECT_GT(play.body().time(), (steps - 94 - 281 - 300) / 60.0);
    // Every step was stood on, so the respawn point moved along the stage.
    EXPECT_EQ(play.rabbit().getRespawnStepUniqueId(), 5);
}

}  // namespace
}  // namespace rabbit
