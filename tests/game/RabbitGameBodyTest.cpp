/*
 * Drives the game body in fixed steps and checks where its state machine, camera, clock and
 * counters stand after a known number of them. GamePlay builds a body from a small map, feeds it
 * touches and records the events it sends. The tests of touches first run the entry to its end,
 * since aiming and dragging start from the neutral state. The later tests hand a saved record to
 * the constructor, which resumes it or falls back to a new play; events raised while resuming wait
 * for the next loop turn or step.
 */
#include "game/RabbitGameBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/UserData.h"
#include "game/GameEvent.h"
#include "data/GameProgressSaveData.h"
#include "data/GameProgressSaveDataReader.h"
#include "data/GameProgressSaveDataWriter.h"
#include "game/actor/ActorManager.h"
#include "game/actor/player/Player.h"
#include "game/level/GoalData.h"
#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "input/TouchInput.h"
#include "platform/files/Settings.h"
#include "platform/runtime/EventLoop.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"

namespace rabbit {
namespace {

using testsupport::GamePlay;
using testsupport::LevelMapBuilder;

// The begin step, a wide step 500 editor units ahead and the goal line beyond.
nlohmann::json twoSteps() { return LevelMapBuilder("begin@0,0; normal@0,-500 radius=100; goal@0,-1200").build(); }

// Each test gets a fresh body that has not stepped yet, so a test that needs the rabbit standing
// calls enter() first. The loop is declared before the play, so it is built first and destroyed
// last; a body that holds events back needs it for their delivery.
class BodyTest : public ::testing::Test {
protected:
    // Runs the entry to its end: the rabbit stands on the begin step, the body is "neutral".
    void enter() { play.step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1); }
    StepData& begin() { return *play.body().level()->getBeginStep(); }
    GoalData& goal() { return *play.body().level()->getGoal(); }
    IPlayer& rabbit() { return *play.body().player(); }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    GamePlay play{twoSteps()};
};

TEST_F(BodyTest, TheFixedStepAndTheCameraAreTheNumbersThePlayIsTunedTo) {
    // Sixty steps of 1000/60 ms are one second, so MAX_STEPS_PER_FRAME lets a single frame catch
    // up at most one second of play.
    EXPECT_DOUBLE_EQ(RabbitGameBody::STEP_MS, 1000.0 / 60);
    EXPECT_EQ(RabbitGameBody::MAX_STEPS_PER_FRAME, 60);
    EXPECT_EQ(RabbitGameBody::CAMERA_Y, 1280 - 320);
    EXPECT_EQ(RabbitGameBody::BEGIN_STEP_MIN_Y, 920);
    EXPECT_EQ(RabbitGameBody::GOAL_MAX_Y, 1280);
    EXPECT_EQ(RabbitGameBody::GRAPPLE_STANDBY_RANGE, 240);
    EXPECT_EQ(RabbitGameBody::PREINPUT_FRAME, 8u);
}

// PLAYER_ENTER_NUM_FRAMES is 93: after 1 + 92 steps the body is still entering, and the next step,
// the 94th, switches it.
TEST_F(BodyTest, TheEntrySwitchesToNeutralInItsNinetyFourthStepAndStartsTheGameOnce) {
    play.step();
    // Read during the entry, because the expected distance below needs the begin step's height
    // from before the camera scrolled. The rabbit rises 320/93 a step from 1280, so 94 moves bring
    // it to about 956.56, one move past 960.
    const double beginY = begin().y;
    play.step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES - 1);
    EXPECT_EQ(play.body().state(), GameBodyState::Enter);
    EXPECT_TRUE(play.eventsOf<GameEvent::GameStart>().empty());
    play.step();
    EXPECT_EQ(play.body().state(), GameBodyState::Neutral);
    EXPECT_EQ(rabbit().getPlayerState(), PlayerState::Stand);
    EXPECT_EQ(play.eventsOf<GameEvent::GameStart>().size(), 1u);
    // Moved 94 times from 1280, measured from the begin step (the camera moves both alike).
    EXPECT_NEAR(rabbit().y() - begin().y, 1280 - 94 * 320.0 / 93 - beginY, 1e-9);
    // Many more steps in neutral show that the start is tied to the change of state and not to
    // being neutral.
    play.step(200);
    EXPECT_EQ(play.eventsOf<GameEvent::GameStart>().size(), 1u);
}

TEST_F(BodyTest, AFreshTouchNearTheRabbitsMiddleAimsAndOneFartherDrags) {
    enter();
    struct Case {
        double dx;
        GameBodyState state;
    };
    // The pair 239.9 and 240 pins the edge of GRAPPLE_STANDBY_RANGE: a touch at exactly 240 is
    // already outside and drags.
    for (Case c : {Case{0, GameBodyState::GrappleStandby}, Case{239.9, GameBodyState::GrappleStandby},
                   Case{240, GameBodyState::Userscroll}, Case{400, GameBodyState::Userscroll}}) {
        // A new play for each case, since the touch leaves the body in another state than neutral.
        GamePlay p(twoSteps());
        p.step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1);
        IPlayer& r = *p.body().player();
        // Negative z is up, so with z at 0 the middle lies half the height above the rabbit's y.
        // Pressing at that height makes dx the whole distance from the middle.
        const double middleY = r.y() + (r.z() - r.height()) / 2;
        p.press(r.x() + c.dx, middleY);
        p.step();
        EXPECT_EQ(p.body().state(), c.state) << "touch " << c.dx << " from the middle";
    }
}

TEST_F(BodyTest, ATouchHeldSinceBeforeNeutralStartsNothingUntilItIsPutDownAgain) {
    // Pressed after step 80, the finger is already down for 14 steps when the entry ends in step
    // 94, which is more than PREINPUT_FRAME's 8.
    play.step(80);
    play.press(rabbit().x(), rabbit().y());
    play.step(20);
    ASSERT_EQ(play.body().state(), GameBodyState::Neutral);
    EXPECT_GT(play.body().input().getHistoryLength(), RabbitGameBody::PREINPUT_FRAME);
    play.step(5);
    EXPECT_EQ(play.body().state(), GameBodyState::Neutral);
    play.release();
    // This step lets the body see the finger up; the press after it then begins a new history and
    // counts as fresh.
    play.step();
    play.press(rabbit().x(), rabbit().y());
    play.step();
    EXPECT_EQ(play.body().state(), GameBodyState::GrappleStandby);
}

TEST_F(BodyTest, DraggingStopsAtTheGoalLimitAndAtTheBeginLimit) {
    enter();
    // Far enough above the rabbit to be outside the aiming range, so this touch drags.
    play.press(300, 300);
    play.step();
    ASSERT_EQ(play.body().state(), GameBodyState::Userscroll);
    // The world follows the finger, and the goal lies towards smaller y, so pulling down brings it
    // nearer. A move of 2000 goes well past the limit, so the limit and not the finger decides
    // where the goal line ends up.
    play.moveTo(300, 2300);
    play.step();
    EXPECT_DOUBLE_EQ(goal().y, 1280) << "dragging towards the goal stops with the goal line at the bottom";
    play.moveTo(300, -2000);
    play.step();
    EXPECT_DOUBLE_EQ(begin().y, 920) << "dragging back stops with the begin step at 920";
}

// Letting go does not end the drag at once while the rabbit is off the screen: the body stays in
// Userscroll and scrolls back by itself until the rabbit's y is under 1280.
TEST_F(BodyTest, LettingGoOfADragBelowTheScreenKeepsScrollingUntilTheRabbitIsBack) {
    enter();
    play.press(300, 300);
    play.step();
    play.moveTo(300, 2300);
    play.step();
    ASSERT_GE(rabbit().y(), 1280);
    play.release();
    int steps = 0;
    // The bound of 200 steps ends the loop should the rabbit not come back; the state check after
    // it then fails.
    while (play.body().state() == GameBodyState::Userscroll && steps < 200) {
        // Taken before the step, because the body decides on the position it finds when the step
        // begins. In the step that turns neutral, the rabbit must already have been above 1280.
        const double before = rabbit().y();
        play.step();
        ++steps;
        if (play.body().state() == GameBodyState::Neutral) {
            EXPECT_LT(before, 1280);
        }
    }
    EXPECT_EQ(play.body().state(), GameBodyState::Neutral);
    EXPECT_GT(steps, 1);
}

TEST_F(BodyTest, TheCameraAcceleratesByOneUpToFiftyAndThenClosesAnEighth) {
    enter();
    // Push the world so that the rabbit is far from the camera point.
    play.body().scroll(0, -300);
    // The speed is read after the push and compared one step later, so the test does not depend on
    // what the entry left in it: 0 would become 1, and 49.5 would become 50.
    const double before = play.body().autoScrollSpeed();
    play.step();
    EXPECT_DOUBLE_EQ(play.body().autoScrollSpeed(), std::min(before + 1, 50.0));
    play.step(200);
    // The camera point is x 0, y 960 (CAMERA_Y). The distance is taken before the step, since the
    // step sets its speed from where the rabbit was: 80 away would give 10.
    const double d = std::hypot(rabbit().x(), rabbit().y() - 960);
    play.step();
    EXPECT_NEAR(play.body().autoScrollSpeed(), d / 8, 1e-9);
}

// Time is counted in steps and read in seconds to two decimals. The step of the jump is counted
// too: 1/60 reads as 0.02, and 59 more make 60/60, exactly 1. Standing for 30 steps before the
// jump adds nothing.
TEST_F(BodyTest, TheClockStartsWithTheFirstJumpAndReadsOneAfterSixtyCountedSteps) {
    enter();
    play.step(30);
    EXPECT_EQ(play.body().time(), 0);
    EXPECT_FALSE(play.body().firstJump());
    play.aimAndRelease(0, 150);
    ASSERT_EQ(play.body().strokes(), 1);
    EXPECT_DOUBLE_EQ(play.body().time(), 0.02);
    play.step(59);
    EXPECT_DOUBLE_EQ(play.body().time(), 1);
    EXPECT_FALSE(play.body().cancelable());
}

TEST_F(BodyTest, TheClockStandsInTheFlowerCutAndWithoutLives) {
    enter();
    play.aimAndRelease(0, 150);
    play.step(100);
    const double t = play.body().time();
    // The last step of the map serves as the flower; the test needs the cut scene, not a
    // particular step.
    play.body().flowerSpawnCut(*play.body().level()->getAllSteps().back());
    play.step(30);
    EXPECT_EQ(play.body().state(), GameBodyState::FlowerSpawn);
    EXPECT_DOUBLE_EQ(play.body().time(), t);
    // Long enough for the cut scene to end and for some neutral steps after it, so that the clock
    // is seen running again.
    play.step(200);
    EXPECT_EQ(play.body().state(), GameBodyState::Neutral) << "the flower cut ends once the camera settles";
    EXPECT_GT(play.body().time(), t);
    // Without lives the clock stops although the body's state is neutral, so the state alone does
    // not decide whether time counts.
    rabbit().setLife(0);
    const double t2 = play.body().time();
    play.step(30);
    EXPECT_DOUBLE_EQ(play.body().time(), t2);
}

TEST_F(BodyTest, AFallOffAStepCountsAStroke) {
    enter();
    play.step(10);
    // Off every step: a rabbit still over one would land on it again.
    rabbit().setX(rabbit().x() + 300);
    // No touch is involved: the fall by itself adds the stroke and sets firstJump, just as an
    // aimed jump does. The stroke is looked for after 40 steps, once the fall is under way.
    rabbit().startFallIfStanding();
    EXPECT_EQ(rabbit().getPlayerState(), PlayerState::StandToFall);
    play.step(40);
    EXPECT_EQ(play.body().strokes(), 1);
    EXPECT_TRUE(play.body().firstJump());
}

TEST_F(BodyTest, ADipQueuedPriorReachesTheWaterTwiceInItsStep) {
    enter();
    // Drops what the entry left in the recorder, so that the count below covers the queued dip
    // alone.
    play.factory->water->dips.clear();
    play.body().addWaterDip(5, 6, 30, 20, true);
    // One direct run of action() has to produce both dips. They come out half as large again: the
    // width of 30 becomes 45 and the height of 20 becomes 30.
    play.body().action();
    ASSERT_EQ(play.factory->water->dips.size(), 2u);
    EXPECT_EQ(play.factory->water->dips[0].width, 45);
    EXPECT_EQ(play.factory->water->dips[1].height, 30);
}

TEST_F(BodyTest, SpentItemsAreALiveObjectOfFiveCountsThatAResetReplaces) {
    // Kept as a reference on purpose: the count must show up in it without asking the body again.
    nlohmann::json& live = play.body().getSpentItems();
    EXPECT_EQ(live, (nlohmann::json{{"skim", 0}, {"skate", 0}, {"pestle", 0}, {"cloud", 0}, {"balloon", 0}}));
    play.body().spendUsedItem("skim");
    // An item that is not among the five is ignored; it adds no key, so the size stays at 5.
    play.body().spendUsedItem("sword");
    EXPECT_EQ(live["skim"], 1);
    EXPECT_EQ(live.size(), 5u);
    // A copy, to hold the old counts across the reset; the new zeros are then read through a fresh
    // call.
    const nlohmann::json kept = live;
    play.body().resetSpentItems();
    EXPECT_EQ(kept["skim"], 1);
    EXPECT_EQ(play.body().getSpentItems()["skim"], 0);
}

TEST_F(BodyTest, FreezeLocksTheLevelAndFreezesTheWater) {
    play.body().freeze();
    EXPECT_TRUE(play.body().level()->lockByIce);
    play.body().defreeze();
    EXPECT_FALSE(play.body().level()->lockByIce);
    EXPECT_EQ(play.factory->water->ice, (std::vector<std::string>{"freeze", "defreeze"}));
    EXPECT_EQ(play.factory->waterArea, "AREA1");
}

// --- Suspended plays ---

GameProgressSaveData neutralRecord() {
    // A record that resumes as it stands. The tests below change single fields of it, so its
    // values have to stay acceptable to isResumable.
    GameProgressSaveData r;
    r.init("1-1", "play");
    r.state = GameProgressSaveData::STATE_NEUTRAL;
    r.strokes = 2;
    r.time = 12.5;
    r.cancelable = false;
    r.life = 2;
    r.missCount = 1;
    r.respawnStepUniqueId = 1;
    // The respawn point is an offset from the step named by its id: the resumed rabbit stands 10
    // to the right of that step's x.
    r.respawnPoint_x = 10;
    r.respawnPoint_y = 0;
    r.playerCoord_x = 0;
    // Measured from the begin step and not from the screen, so the value holds however far the
    // world was scrolled when it was saved.
    r.playerCoord_y = -253;
    r.currentLevelStatus = {{"colorSwitch_color", "red"}};
    // One entry, so a test can tell a restored log (size 1) from one that has grown by a replayed
    // miss (size 2).
    r.gameLogArray = nlohmann::json::array({{{"x", 1}, {"y", 2}, {"action", 0}}});
    return r;
}

TEST_F(BodyTest, ADarkLevelLightsTheBeginTheGoalAndTheRabbitFromTheStartAndWhenResumed) {
    const auto dark = LevelMapBuilder("begin@0,0; normal@0,-500 radius=100; goal@0,-1200")
                          .metadata({{"darkness", 1}})
                          .build();
    // Shared by the new and the resumed play, because both must light the level alike. The lights
    // are checked by index, so their order counts: begin, goal, rabbit.
    auto check = [](GamePlay& p) {
        const auto& lights = *p.factory->lights;
        ASSERT_EQ(lights.size(), 3u);
        StepData& begin = *p.body().level()->getBeginStep();
        GoalData& goal = *p.body().level()->getGoal();
        EXPECT_EQ(lights[0].target, nullptr);
        EXPECT_DOUBLE_EQ(lights[0].x, begin.px);
        EXPECT_DOUBLE_EQ(lights[0].y, begin.py);
        EXPECT_DOUBLE_EQ(lights[0].scaleX, 3);
        EXPECT_DOUBLE_EQ(lights[1].x, goal.x);
        EXPECT_DOUBLE_EQ(lights[1].y, goal.py - 800);
        // This light hangs on the rabbit, so its y of -80 is an offset from it, while the two
        // lights before it carry places of their own.
        EXPECT_EQ(lights[2].target, p.body().player());
        EXPECT_DOUBLE_EQ(lights[2].y, -80);
        EXPECT_DOUBLE_EQ(lights[2].scaleX, 0.3);
        EXPECT_DOUBLE_EQ(lights[2].scaleY, 0.3 * 1.5);
    };
    GamePlay fresh(dark);
    check(fresh);
    GameProgressSaveData r = neutralRecord();
    GamePlay resumed(dark, &r);
    check(resumed);
    EXPECT_TRUE(play.factory->lights->empty()) << "no darkness on a plain level";
}

// The counters come from the record and not from a replay: two strokes without a jump, and a log
// of one entry. The clock goes on from 12.5, and one step of 1/60 makes 12.5167, read as 12.52.
TEST_F(BodyTest, ANeutralRecordResumesOnTheRespawnPointWithItsCountersAndNoBlink) {
    GameProgressSaveData r = neutralRecord();
    GamePlay resumed(twoSteps(), &r);
    RabbitGameBody& b = resumed.body();
    EXPECT_EQ(b.state(), GameBodyState::Neutral);
    EXPECT_EQ(b.strokes(), 2);
    // The one run of the state machine while resuming counts a step.
    EXPECT_DOUBLE_EQ(b.time(), 12.52);
    EXPECT_FALSE(b.cancelable());
    EXPECT_TRUE(b.firstJump());
    EXPECT_EQ(b.currentLevelStatus()["colorSwitch_color"], "red");
    EXPECT_EQ(b.getGameLog().outputArray().size(), 1u);
    Player& p = resumed.rabbit();
    EXPECT_EQ(p.life(), 2);
    EXPECT_EQ(p.missCount(), 1);
    StepData* step = b.level()->getStepFromUniqueId(1);
    ASSERT_EQ(p.getLandingStep(), step);
    EXPECT_DOUBLE_EQ(p.x() - step->x, 10);
    // The rabbit is put back through its respawn point, but without the blink time.
    EXPECT_EQ(p.respawn().blinkTime(), 0);
    EXPECT_EQ(p.getPlayerState(), PlayerState::Stand);
}

// Resuming happens inside the constructor, before a listener can be attached. The body therefore
// holds its events back and delivers them when the loop next turns, here in drain().
TEST_F(BodyTest, TheEventsOfAResumedPlayReachTheScreenOnALaterTurn) {
    GameProgressSaveData r = neutralRecord();
    GamePlay resumed(twoSteps(), &r);
    // The screen listens once the body is built: nothing was lost before.
    EXPECT_TRUE(resumed.events.empty());
    loop.drain();
    EXPECT_EQ(resumed.eventNames(), (std::vector<std::string>{"respawned", "autosaveRequired"}));
    // A step also delivers held events, so this one shows that the drained ones are gone from the
    // queue.
    resumed.step();
    EXPECT_EQ(resumed.eventsOf<GameEvent::Respawned>().size(), 1u) << "delivered once";
}

TEST_F(BodyTest, ADisposedBodyDeliversNothingAndStepsNoMore) {
    GameProgressSaveData r = neutralRecord();
    GamePlay resumed(twoSteps(), &r);
    // Disposed while events are still held and their delivery is still due on the loop; neither
    // the drain nor the later steps may bring them out.
    resumed.body().dispose();
    loop.drain();
    EXPECT_TRUE(resumed.events.empty()) << "the held events die with the body";
    resumed.step(5);
    // Drawing after dispose must be harmless too, and must not put children back into the two
    // layers.
    resumed.body().draw();
    EXPECT_TRUE(resumed.events.empty());
    EXPECT_EQ(resumed.background->numChildren(), 0);
    EXPECT_EQ(resumed.foreground->numChildren(), 0);
}

// The other order of delivery: a step comes before the loop turns. The held events have to go out
// ahead of the step's own, and the drain that follows must find nothing left.
TEST_F(BodyTest, AStepBeforeTheLaterTurnDeliversTheHeldEventsFirstAndOnce) {
    GameProgressSaveData r = neutralRecord();
    GamePlay resumed(twoSteps(), &r);
    resumed.step();
    ASSERT_FALSE(resumed.events.empty());
    EXPECT_EQ(resumed.events.front().type, GameEvent::Respawned::NAME);
    loop.drain();
    EXPECT_EQ(resumed.eventsOf<GameEvent::Respawned>().size(), 1u);
}

TEST_F(BodyTest, ARecordOfTheWrongKindIsNotResumedAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(GameProgressSaveData&)> spoil;
    };
    // Each case breaks one field: a state that cannot be resumed, a number that is not finite or
    // is negative, an unknown item, or json of the wrong shape. The braces {{"x", 1}} make a json
    // object, so the log is an object where a list belongs, and {{"1", 5}} gives a step a bare
    // number as its status.
    const std::vector<Case> cases = {
        {"start", [](GameProgressSaveData& r) { r.state = "start"; }},
        {"state", [](GameProgressSaveData& r) { r.state = "flying"; }},
        {"time", [](GameProgressSaveData& r) { r.time = std::nan(""); }},
        {"strokes", [](GameProgressSaveData& r) { r.strokes = -1; }},
        {"currentLevelStatus", [](GameProgressSaveData& r) { r.currentLevelStatus = "red"; }},
        {"gameLogArray", [](GameProgressSaveData& r) { r.gameLogArray = {{"x", 1}}; }},
        {"stepStatusData", [](GameProgressSaveData& r) { r.stepStatusData = {{"1", 5}}; }},
        {"item", [](GameProgressSaveData& r) { r.usingItem = "sword"; }},
        {"playerCoord", [](GameProgressSaveData& r) { r.playerCoord_x = INFINITY; }},
    };
    for (const auto& c : cases) {
        GameProgressSaveData r = neutralRecord();
        c.spoil(r);
        std::string why;
        EXPECT_FALSE(RabbitGameBody::isResumable(r, &why)) << c.what;
        // Set up before the play is built, because the warning is written while the constructor
        // turns the record down.
        testsupport::LogRecorder log;
        GamePlay p(twoSteps(), &r);
        EXPECT_EQ(p.body().state(), GameBodyState::Enter) << c.what << ": a new play";
        EXPECT_EQ(p.body().strokes(), 0) << c.what;
        EXPECT_EQ(log.texts(platform::Log::Level::Warning).size(), 1u) << c.what;
        EXPECT_TRUE(log.contains("not resumed")) << c.what;
    }
    // The unchanged record passes, so each refusal above comes from the one field that was
    // spoiled.
    EXPECT_TRUE(RabbitGameBody::isResumable(neutralRecord()));
}

TEST_F(BodyTest, AStoredRecordOfEachStateReadsBackAndResumesIntoItsBodyAndRabbitStates) {
    // Records stored on devices name their state in text; each must read, write back the same
    // and resume as it always did.
    struct Case {
        const char* stored;
        GameBodyState body;
        PlayerState rabbit;
    };
    // Miss, eaten and goal all resume with a neutral body; what is replayed sits in the rabbit's
    // state. "start" reads back like the others but is not resumable, so it ends in a new entry.
    const Case cases[] = {
        {"neutral", GameBodyState::Neutral, PlayerState::Stand},
        {"miss", GameBodyState::Neutral, PlayerState::Miss},
        {"missByEaten", GameBodyState::Neutral, PlayerState::Eaten},
        {"goal", GameBodyState::Neutral, PlayerState::Goal},
        {"start", GameBodyState::Enter, PlayerState::Enter},
    };
    testsupport::TempDir dir;
    // Points the storage at a temporary folder before the first write, so that no stored play
    // outside the test is touched.
    platform::Settings::set("STORAGE_DIR", dir.path().string());
    for (const Case& c : cases) {
        GameProgressSaveData saved = neutralRecord();
        saved.state = c.stored;
        GameProgressSaveDataWriter::write(saved);
        const std::optional<GameProgressSaveData> r = GameProgressSaveDataReader::read();
        ASSERT_TRUE(r) << c.stored;
        EXPECT_EQ(r->state, c.stored);
        // Comparing the json covers the fields that are stored without listing them here.
        EXPECT_EQ(GameProgressSaveDataWriter::toJSON(*r), GameProgressSaveDataWriter::toJSON(saved)) << c.stored;
        testsupport::LogRecorder log;
        GamePlay resumed(twoSteps(), &*r);
        EXPECT_EQ(resumed.body().state(), c.body) << c.stored;
        EXPECT_EQ(resumed.rabbit().getPlayerState(), c.rabbit) << c.stored;
    }
    // The folder is removed with dir, so the setting must not outlive this test.
    platform::Settings::reset();
}

// A miss record holds the counters from before the miss. The first step then carries it out: life
// goes from 1 to 0, misses from 1 to 2, and the log gets its second entry.
TEST_F(BodyTest, AMissRecordReplaysTheMissOnceInTheResumedPlay) {
    GameProgressSaveData r = neutralRecord();
    r.state = GameProgressSaveData::STATE_MISS;
    r.life = 1;
    r.playerCoord_x = 40;
    r.playerCoord_y = -300;
    GamePlay resumed(twoSteps(), &r);
    EXPECT_EQ(resumed.rabbit().getPlayerState(), PlayerState::Miss);
    EXPECT_EQ(resumed.body().state(), GameBodyState::Neutral);
    // The saved spot lies where the begin step lay before the scroll.
    resumed.step();
    EXPECT_EQ(resumed.rabbit().life(), 0);
    EXPECT_EQ(resumed.rabbit().missCount(), 2);
    EXPECT_EQ(resumed.eventsOf<GameEvent::Miss>().size(), 1u);
    EXPECT_EQ(resumed.body().getGameLog().outputArray().size(), 2u);
    // Long enough to show that the rabbit does not respawn by itself without lives; it takes
    // revive() and one more step.
    resumed.step(100);
    EXPECT_EQ(resumed.rabbit().getPlayerState(), PlayerState::Miss) << "no life left: the rabbit waits hidden";
    resumed.body().revive();
    resumed.step();
    EXPECT_EQ(resumed.rabbit().getPlayerState(), PlayerState::Stand);
}

TEST_F(BodyTest, AGoalRecordReplaysTheClearSequence) {
    GameProgressSaveData r = neutralRecord();
    r.state = GameProgressSaveData::STATE_GOAL;
    GamePlay resumed(twoSteps(), &r);
    EXPECT_EQ(resumed.body().state(), GameBodyState::Neutral);
    // The first step finds the rabbit in its goal state and moves the body from neutral to Clear.
    // The clear event comes at counter CLEAR_EVENT_COUNT, which is one step more than that number
    // since the counter starts at 0.
    resumed.step();
    EXPECT_EQ(resumed.body().state(), GameBodyState::Clear);
    resumed.step(RabbitGameBody::CLEAR_EVENT_COUNT + 1);
    auto names = resumed.eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "goal"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "clear"), 1);
}

TEST_F(BodyTest, SavingWritesTheMomentAndTheRecordResumesWhereItWasSaved) {
    testsupport::TempDir dir;
    // Must come before the UserData is initialized, which looks for a stored record in this
    // folder.
    platform::Settings::set("STORAGE_DIR", dir.path().string());
    UserData user;
    user.initializeGameProgressSaveData();
    user.setPlayId("p1");
    enter();
    play.aimAndRelease(0, 150);
    play.step(120);
    // The save has to happen on solid ground: 120 steps give the jump time to land, and the
    // landing step is what the resumed rabbit is compared with.
    ASSERT_EQ(rabbit().getPlayerState(), PlayerState::Stand);
    play.body().saveGameProgressTo(user, "neutral");
    ASSERT_TRUE(user.gameProgress());
    const GameProgressSaveData& r = *user.gameProgress();
    EXPECT_EQ(r.nodeId, "1-1");
    EXPECT_EQ(r.playId, "p1");
    EXPECT_EQ(r.state, "neutral");
    EXPECT_EQ(r.strokes, 1);
    EXPECT_EQ(r.life, 3);
    EXPECT_EQ(r.respawnStepUniqueId, rabbit().getRespawnStepUniqueId());
    EXPECT_NE(r.respawnStepUniqueId, -1);
    // The same measure from the begin step that a resumed play reads back, free of the camera's
    // scroll.
    EXPECT_NEAR(r.playerCoord_y, rabbit().y() - begin().y, 1e-9);
    EXPECT_EQ(r.frame, play.body().level()->getFrame());
    EXPECT_TRUE(r.stepStatusData.is_object());

    // A second UserData shares nothing with the first but the storage folder, so the record it
    // finds has really been written and read again.
    UserData reread;
    reread.initializeGameProgressSaveData();
    ASSERT_TRUE(reread.gameProgress());
    GamePlay resumed(twoSteps(), &*reread.gameProgress());
    EXPECT_EQ(resumed.rabbit().getLandingStep()->uniqueId, r.respawnStepUniqueId);
    EXPECT_EQ(resumed.body().strokes(), 1);
    platform::Settings::reset();
}

}  // namespace
}  // namespace rabbit
