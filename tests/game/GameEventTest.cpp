// The game events: each kind keeps the name the screen listens by, carries its own payload, and
// reading one kind's payload as another's is a programming error.
#include "game/GameEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/RabbitGameBody.h"
#include "platform/runtime/EventLoop.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"

namespace rabbit {
namespace {

using testsupport::GamePlay;
using testsupport::LevelMapBuilder;

// The expected names are written out as literals because a changed constant would still match
// itself wherever the code uses it, while a listener waiting for the old text would hear nothing.
TEST(GameEvent, EachKindKeepsTheNameItIsDispatchedBy) {
    using namespace GameEvent;
    struct Case {
        const char* kind;
        const char* expected;
    };
    const Case cases[] = {
        {Miss::NAME, "miss"},
        {Respawned::NAME, "respawned"},
        {OverGoal::NAME, "overGoal"},
        {Goal::NAME, "goal"},
        {Clear::NAME, "clear"},
        {CutsceneIn::NAME, "cutscene_in"},
        {CutsceneOut::NAME, "cutscene_out"},
        {GameStart::NAME, "game_start"},
        {PurchaseItem::NAME, "purchaseItem"},
        {PurchaseItemFromMenu::NAME, "purchaseItemFromMenu"},
        {UseItem::NAME, "useItem"},
        {ItemEnd::NAME, "itemEnd"},
        {AutosaveRequired::NAME, "autosaveRequired"},
        {ItemTutorial::NAME, "itemTutorial"},
    };
    // EXPECT_STREQ compares the characters; comparing the two const char pointers directly would
    // compare addresses.
    for (const Case& c : cases) EXPECT_STREQ(c.kind, c.expected);
    EXPECT_EQ(AutosaveRequired{}.gameProgressState, GameProgressSaveData::STATE_NEUTRAL) << "a plain autosave";
}

// An event is a name plus a std::any, so nothing ties the two together at compile time; payloadOf
// has to reject a mismatch at run time, with platform::Error.
TEST(GameEvent, APayloadIsReadOnlyAsItsOwnKind) {
    using namespace GameEvent;
    const platform::Event used(UseItem::NAME, std::any(UseItem{"skim"}));
    EXPECT_EQ(payloadOf<UseItem>(used).itemId, "skim");
    EXPECT_THROW(payloadOf<PurchaseItem>(used), platform::Error) << "another kind's name";
    // The name fits here but the any holds json, so a check of the name alone would let this event
    // through.
    const platform::Event foreign(UseItem::NAME, std::any(nlohmann::json{{"itemId", "skim"}}));
    EXPECT_THROW(payloadOf<UseItem>(foreign), platform::Error) << "the right name with a payload of no kind";
    const platform::Event bare(UseItem::NAME);
    EXPECT_THROW(payloadOf<UseItem>(bare), platform::Error) << "no payload at all";
}

// Delivery happens inside send: the list is compared right after the three calls, with no turn of
// the loop in between. PurchaseItem has no listener here, so it leaves no line in the list
// although it was sent first.
TEST(GameEvent, TheBodysListenersHearTheKindTheySubscribedToWithItsPayload) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    GamePlay play(LevelMapBuilder("begin@0,0; goal@0,-1200").build());
    play.step();
    std::vector<std::string> heard;
    play.body().on<GameEvent::PurchaseItemFromMenu>(
        [&](const GameEvent::PurchaseItemFromMenu& e) { heard.push_back("menu " + e.itemId); });
    // Cutting the coordinates to int keeps the text at "3,-40"; std::to_string of a double would
    // add six decimals.
    play.body().on<GameEvent::OverGoal>([&](const GameEvent::OverGoal& e) {
        heard.push_back("over " + std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)));
    });
    play.body().send(GameEvent::PurchaseItem{"skim"});
    play.body().send(GameEvent::PurchaseItemFromMenu{"cloud"});
    play.body().send(GameEvent::OverGoal{3, -40, 0});
    EXPECT_EQ(heard, (std::vector<std::string>{"menu cloud", "over 3,-40"}));
    EXPECT_EQ(play.eventsOf<GameEvent::PurchaseItem>().front().itemId, "skim") << "every kind reaches the recorder";
}

}  // namespace
}  // namespace rabbit
