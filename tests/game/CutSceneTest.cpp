// The game body's cut scenes, step by step: the menu item and the step item (with the item's
// flight to the rabbit), the flower and the clear sequence, with the events and counts each
// sends on its way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameEvent.h"
#include "game/IRabbitGameBody.h"
#include "game/RabbitGameBody.h"
#include "game/actor/IItemView.h"
#include "game/actor/player/Player.h"
#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"

namespace rabbit {
namespace {

using testsupport::GamePlay;
using testsupport::LevelMapBuilder;

// The start, a step with a skate on it within a short hop, a hidden step, the goal.
nlohmann::json cutMap() {
    return LevelMapBuilder("begin@0,0; normal@0,-300 radius=100 item=skate; normal@200,-700 radius=80 ghost=true; "
                           "goal@0,-1300")
        .build();
}

class CutSceneTest : public ::testing::Test {
protected:
    CutSceneTest() { play.step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1 + 150); }
    Player& rabbit() { return play.rabbit(); }
    // Steps one at a time until the event arrives; the step (1 = the next one) it came in.
    int stepsUntil(const std::string& event, int limit = 400) {
        const std::size_t before = play.eventsNamed(event).size();
        for (int n = 1; n <= limit; ++n) {
            play.step();
            if (play.eventsNamed(event).size() > before) return n;
        }
        return -1;
    }
    // A hop from where the rabbit stands down onto the step, until the step's item cut scene
    // begins.
    void hopOnto(StepData& step) {
        rabbit().changePlayerState(PlayerState::Jump, false);
        play.body().changeState(GameBodyState::Jump);
        rabbit().setVz(-10);
        play.step();
        rabbit().setX(step.x);
        rabbit().setY(step.y);
        rabbit().setVx(0);
        rabbit().setVy(0);
        play.stepUntil([&] { return play.body().state() == GameBodyState::ApplyItem; }, 200);
    }
    StepData& stepWith(const char* key) {
        for (StepData* s : play.body().level()->getAllSteps()) {
            if ((std::string(key) == "item" && s->item) || (std::string(key) == "ghost" && s->ghost)) return *s;
        }
        throw std::logic_error("no such step");
    }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock{loop};
    testsupport::ScopedLevelMedia media;
    GamePlay play{cutMap()};
};

TEST_F(CutSceneTest, TheMenuItemIsTakenAtOnceWithLightsAndItsTutorialComesOneStepBeforeTheEnd) {
    play.factory->made.clear();
    play.body().applyItemFromMenuCut("skim");
    EXPECT_EQ(play.body().purchasingItem(), "skim");
    EXPECT_EQ(play.body().getGameLog().outputArray().back().dump().find("ITEM_KASHIWA") != std::string::npos, true)
        << "the use is logged with the goods kind: " << play.body().getGameLog().outputArray().back().dump();
    play.step();
    EXPECT_EQ(play.body().state(), GameBodyState::ApplyItemFromMenu);
    EXPECT_EQ(rabbit().item(), "skim");
    EXPECT_TRUE(rabbit().isItemFromMenu());
    EXPECT_TRUE(play.body().level()->lock);
    EXPECT_FALSE(play.body().cancelable());
    std::vector<std::string> lights;
    for (const auto& m : play.factory->made) {
        if (m.rfind("FlashLight", 0) == 0 || m == "RadialLight" || m == "CrossLight") lights.push_back(m);
    }
    EXPECT_EQ(lights, (std::vector<std::string>{"FlashLight 20", "RadialLight", "FlashLight 70", "CrossLight"}));
    EXPECT_EQ(play.factory->count("PollenParticle"), RabbitGameBody::ITEM_POLLEN);
    auto names = play.eventNames();
    const auto in = std::find(names.begin(), names.end(), GameEvent::CutsceneIn::NAME);
    const auto took = std::find(names.begin(), names.end(), GameEvent::PurchaseItemFromMenu::NAME);
    ASSERT_NE(in, names.end());
    EXPECT_LT(took, in) << "the item is taken before the cut scene is announced";
    // Taking the item sets the rabbit standing anew; its counter then stands still.
    const int frozen = rabbit().count();
    // Counter 79 is the 80th step of the state, counter 80 the 81st.
    EXPECT_EQ(stepsUntil(GameEvent::ItemTutorial::NAME), RabbitGameBody::ITEM_TUTORIAL_COUNT);
    EXPECT_EQ(play.eventsOf<GameEvent::ItemTutorial>().back().itemId, "skim");
    EXPECT_EQ(play.body().state(), GameBodyState::ApplyItemFromMenu);
    EXPECT_EQ(stepsUntil(GameEvent::CutsceneOut::NAME), 1);
    EXPECT_EQ(play.body().state(), GameBodyState::Neutral);
    EXPECT_FALSE(play.body().level()->lock);
    EXPECT_EQ(rabbit().count(), frozen) << "the rabbit's counter stood still through the cut scene";
}

TEST_F(CutSceneTest, AStepsItemFliesToTheRabbitInHalfASecondEasedInAndIsThenTaken) {
    StepData& itemStep = stepWith("item");
    hopOnto(itemStep);
    ASSERT_EQ(play.body().state(), GameBodyState::ApplyItem);
    IItemView& view = *itemStep.itemView();
    EXPECT_EQ(view.itemState(), IItemView::STATE_APPLYING);
    EXPECT_EQ(rabbit().item(), std::nullopt) << "not before the flight ends";
    EXPECT_EQ(play.eventsOf<GameEvent::CutsceneIn>().size(), 1u);
    const double startY = view.y();
    const double targetY = rabbit().y(), targetZ = rabbit().z() - RabbitGameBody::ITEM_FLIGHT_RISE;
    // A quintic ease-in: a quarter of a second in, a thirty-second of the way.
    loop.advance(250);
    EXPECT_NEAR(view.graphic().scaleX(), 1 + (0.2 - 1) / 32, 1e-3);
    EXPECT_NEAR(view.y(), startY + (targetY - startY) / 32, 1e-3 + std::abs(targetY - startY) * 1e-3);
    EXPECT_EQ(rabbit().item(), std::nullopt);
    // A second applyItemCut while the scene runs changes nothing.
    play.body().applyItemCut(stepWith("ghost"));
    loop.advance(260);
    EXPECT_EQ(rabbit().item(), "skate");
    EXPECT_FALSE(rabbit().isItemFromMenu());
    EXPECT_EQ(view.itemState(), IItemView::STATE_HIDDEN);
    EXPECT_NEAR(view.graphic().scaleX(), 0.2, 1e-9);
    EXPECT_NEAR(view.z(), targetZ, 1e-9);
    EXPECT_EQ(play.factory->count("RadialLight"), 1);
    EXPECT_EQ(play.factory->count("PollenParticle"), RabbitGameBody::ITEM_POLLEN);
    // The scene ends at its counter 80 whatever the wall clock did.
    play.step(RabbitGameBody::ITEM_CUT_LENGTH - 1);
    EXPECT_EQ(play.body().state(), GameBodyState::ApplyItem);
    play.step();
    EXPECT_EQ(play.body().state(), GameBodyState::Neutral);
    EXPECT_EQ(play.eventsOf<GameEvent::CutsceneOut>().size(), 1u);
    EXPECT_FALSE(play.body().level()->lock);
}

TEST_F(CutSceneTest, AFlightStillShortOfTheRabbitLandsWhenTheSceneEnds) {
    hopOnto(stepWith("item"));
    ASSERT_EQ(play.body().state(), GameBodyState::ApplyItem);
    // Eighty steps and no frame time at all.
    play.step(RabbitGameBody::ITEM_CUT_LENGTH - 1);
    EXPECT_EQ(rabbit().item(), std::nullopt);
    play.step();
    EXPECT_EQ(play.body().state(), GameBodyState::Neutral);
    EXPECT_EQ(rabbit().item(), "skate") << "taken as the scene ended";
    EXPECT_EQ(play.eventsOf<GameEvent::PurchaseItem>().size(), 1u);
    loop.advance(1000);
    EXPECT_EQ(play.eventsOf<GameEvent::PurchaseItem>().size(), 1u) << "and only once";
}

TEST_F(CutSceneTest, TheFlowerAppearsInTheFiftyFirstStepAndTheSceneNeverEndsBeforeTheHundredTwelfth) {
    StepData& flower = stepWith("ghost");
    play.body().flowerSpawnCut(flower);
    int revealed = -1, ended = -1;
    for (int n = 1; n <= 400 && ended < 0; ++n) {
        play.step();
        if (revealed < 0 && !flower.ghost) revealed = n;
        if (play.body().state() == GameBodyState::Neutral) ended = n;
    }
    EXPECT_EQ(revealed, 51);
    EXPECT_GE(ended, 112);
    EXPECT_FALSE(play.body().level()->lock);
    EXPECT_EQ(play.eventsOf<GameEvent::CutsceneOut>().size(), 1u);
}

TEST_F(CutSceneTest, TheClearSequenceSendsGoalPlaysTheJingleAtEightyAndClearAtTwoHundredEighty) {
    media->music.clear();
    play.body().changeState(GameBodyState::Clear);
    struct Mark {
        int step;  // the state's step (1 = counter 0)
        std::string what;
    };
    std::vector<Mark> seen;
    for (int n = 1; n <= RabbitGameBody::CLEAR_EVENT_COUNT + 5; ++n) {
        const std::size_t goals = play.eventsOf<GameEvent::Goal>().size();
        const std::size_t clears = play.eventsOf<GameEvent::Clear>().size();
        const std::size_t tunes = media->music.size();
        play.step();
        if (play.eventsOf<GameEvent::Goal>().size() > goals) seen.push_back({n, "goal"});
        if (media->music.size() > tunes) seen.push_back({n, media->music.back()});
        if (play.eventsOf<GameEvent::Clear>().size() > clears) seen.push_back({n, "clear"});
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].step, 1);
    EXPECT_EQ(seen[0].what, "goal");
    EXPECT_EQ(seen[1].step, RabbitGameBody::CLEAR_JINGLE_COUNT + 1);
    EXPECT_EQ(seen[1].what, "BGM_JINGLE_STAGE_CLEAR");
    EXPECT_EQ(seen[2].step, RabbitGameBody::CLEAR_EVENT_COUNT + 1);
    EXPECT_EQ(seen[2].what, "clear");
    EXPECT_EQ(play.body().state(), GameBodyState::Clear) << "the state never ends";
}

}  // namespace
}  // namespace rabbit
