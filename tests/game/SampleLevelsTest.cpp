// The levels of the sample content the build writes: every stage of the sample stage tree has
// one, downloaded by the stage's id as the stage screen loads it, and each is played through the
// real body and rabbit from its start step to the clear by pulls aimed at the next step, as a
// player or an input script would; so every area's map has stages enough to walk between.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "assets/AssetProvider.h"
#include "game/GameEvent.h"
#include "platform/runtime/EventLoop.h"
#include "stage/Area.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "support/assets/SampleContent.h"
#include "support/level/GamePlay.h"

namespace rabbit {
namespace {

TEST(SampleLevelsTest, EveryStageOfTheSampleTreeIsClearedByPullsAimedAtTheNextStep) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::SampleContent content{loop};
    StageTree::init(*content.load({}, {"STAGE_TREE"})->getJSON("STAGE_TREE"));
    auto tree = StageTree::getStageTree();
    ASSERT_NE(tree, nullptr);
    std::map<std::string, int> cleared;
    for (const auto& node : tree->nodes()) {
        auto stage = std::dynamic_pointer_cast<const GameNode>(node);
        if (!stage) continue;
        SCOPED_TRACE(stage->nodeId);
        auto level = content.load({}, {stage->nodeId})->getJSON(stage->nodeId);
        ASSERT_NE(level, nullptr) << "no level for the stage";
        testsupport::GamePlay play(*level, nullptr, {}, stage->timeZone, stage->areaId);
        const int steps = play.playToClear(6000);
        const auto names = play.eventNames();
        EXPECT_GT(steps, 0) << "the play never reached the clear: " << ::testing::PrintToString(names);
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(GameEvent::Miss::NAME)), 0)
            << "every aimed pull comes down on its step";
        // More than one pull: a level is a way across the water, not a single hop to its goal.
        EXPECT_GE(play.body().strokes(), 3);
        if (steps > 0) ++cleared[stage->areaId];
    }
    ASSERT_EQ(tree->areas().size(), 5u);
    for (const auto& area : tree->areas()) EXPECT_GE(cleared[area->areaId], 3) << area->areaId;
}

}  // namespace
}  // namespace rabbit
