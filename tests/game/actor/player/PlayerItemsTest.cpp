// The rabbit's five items: what each does to the flight, the ice and the standing rabbit, how a
// used item is settled and charged, and the model (and its tint) the rabbit wears with each.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "game/GameEvent.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/Player.h"
#include "game/actor/player/PlayerItems.h"
#include "animation/controller/IsobeBalloonController.h"
#include "animation/controller/IsobeController.h"
#include "animation/controller/KashiwaController.h"
#include "animation/controller/KinakoController.h"
#include "animation/controller/NormalController.h"
#include "animation/controller/TsukimiController.h"
#include "game/level/GoalData.h"
#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Material3D.h"
#include "platform/scene3d/Mesh3D.h"
#include "stage/TimeZone.h"
#include "support/LogRecorder.h"
#include "support/ModelFixtures.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"

namespace rabbit {
namespace {

using testsupport::GamePlay;
using testsupport::LevelMapBuilder;

// The start, a plain step ahead with nothing on it, a step with a balloon on it, the goal.
nlohmann::json itemMap() {
    // Smaller y lies further ahead, so the goal at -1400 is beyond both steps. The balloon's step
    // stands 300 to the side of the plain one at the same y, and a test finds it by its set item
    // rather than by its place.
    return LevelMapBuilder("begin@0,0; normal@0,-500 radius=100; normal@300,-500 radius=100 item=balloon; goal@0,-1400")
        .build();
}

// The members are built before the constructor body runs, so media is ready to take the models,
// and loop, declared first, outlives media. A test may build several plays one after another; they
// share the controllers and the recorded sounds in media, while events and made effects belong to
// the single play.
class PlayerItemsTest : public ::testing::Test {
protected:
    PlayerItemsTest() {
        auto model = [](const char* name) { return testsupport::labelledRabbitModel(name); };
        // The tests below expect 0001 on the plain rabbit, 0011 with the balloon in hand, 0012
        // while floating, 0021 for the skim, 0031 for the cloud, 0041 for the skate and 0051 for
        // the pestle. 0001 and 0041 share a controller class, so those two can be told apart by
        // model name or controller object, not by type.
        media->models["USAGI_0001"] = std::make_shared<NormalController>(model("USAGI_0001"));
        media->models["USAGI_0011"] = std::make_shared<IsobeController>(model("USAGI_0011"));
        media->models["USAGI_0012"] = std::make_shared<IsobeBalloonController>(model("USAGI_0012"));
        media->models["USAGI_0021"] = std::make_shared<KashiwaController>(model("USAGI_0021"));
        media->models["USAGI_0031"] = std::make_shared<TsukimiController>(model("USAGI_0031"));
        media->models["USAGI_0041"] = std::make_shared<NormalController>(model("USAGI_0041"));
        media->models["USAGI_0051"] = std::make_shared<KinakoController>(model("USAGI_0051"));
    }
    // A play whose entry has ended and whose camera has settled on the standing rabbit.
    std::unique_ptr<GamePlay> start(const TimeZone& zone = TimeZone::NOON, const nlohmann::json& map = itemMap()) {
        auto p = std::make_unique<GamePlay>(map, nullptr, RabbitGameBody::Options{}, zone);
        // The entry needs its own frames plus one step to end; the 150 after it are for the
        // camera. Without them the scroll would still shift coordinates between two readings.
        p->step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1 + 150);
        return p;
    }
    // The rabbit takes off from where it stands with that speed, as a released aim does: the
    // flight's first step runs in the next step.
    static void launch(GamePlay& p, double vx, double vy, double vz) {
        Player& r = p.rabbit();
        // The rabbit and the body carry separate states and both must say Jump. The speeds are
        // written last, so whatever the state change does to them, the flight starts with exactly
        // these values.
        r.changePlayerState(PlayerState::Jump, false);
        p.body().changeState(GameBodyState::Jump);
        r.setVx(vx);
        r.setVy(vy);
        r.setVz(vz);
    }
    // Sends the standing rabbit up, then puts it far out over open water flying with that speed.
    static void launchOverWater(GamePlay& p, double vx, double vy, double vz) {
        Player& r = p.rabbit();
        // One real step off the pad gets the take-off over with before the rabbit is moved. Place
        // and speed are set after it, so the caller's numbers meet their first gravity in the
        // caller's next step. Negative z is up, so -30 leaves the rabbit in the air.
        launch(p, 0, 0, -10);
        p.step();
        r.setX(-330);
        r.setZ(-30);
        r.setVx(vx);
        r.setVy(vy);
        r.setVz(vz);
        // A fatal assertion needs a void function and leaves only this helper: the test that
        // called it runs on, already marked as failed.
        ASSERT_EQ(p.body().level()->getUnderStep(r), nullptr) << "the rabbit is over open water";
    }
    static int count(const GamePlay& p, const std::string& event) {
        return static_cast<int>(p.eventsNamed(event).size());
    }
    // Steps until the rabbit stands again (and the body is back in "neutral"), at most limit.
    static int untilStanding(GamePlay& p, int limit = 900) {
        // The player's state alone is not enough, since the body may still be busy with a landing
        // or an item. Callers take a result below 0 as the limit having run out, hence their
        // ASSERT_GE with 0.
        return p.stepUntil(
            [&] { return p.rabbit().getPlayerState() == PlayerState::Stand && p.body().state() == GameBodyState::Neutral; }, limit);
    }
    // The rabbit's place relative to the start pad, which the camera's scrolls do not change.
    static std::array<double, 3> rel(GamePlay& p) {
        const StepData& begin = *p.body().level()->getBeginStep();
        const Player& r = p.rabbit();
        // A scroll moves the rabbit and the start pad alike in x and y, so it cancels out in the
        // differences. The height z is handed back as it is.
        return {r.x() - begin.x, r.y() - begin.y, r.z()};
    }
    // The number is read straight from the spent items, so an item that was never charged must be
    // present there with 0; a missing entry would make get throw instead of counting as none.
    int charged(GamePlay& p, const std::string& item) { return p.body().getSpentItems()[item].get<int>(); }
    int sounds(const std::string& id) {
        // The list runs on through all plays of one test, so a test that counts sounds per case
        // has to clear it first.
        return static_cast<int>(std::count(media->sounds.begin(), media->sounds.end(), id));
    }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::ScopedLevelMedia media;
};

TEST_F(PlayerItemsTest, EveryItemPutsOnItsModelWithItsController) {
    struct Case {
        const char* item;
        const char* model;
        std::type_index controller;
    };
    const std::vector<Case> cases{
        {"skim", "USAGI_0021", typeid(KashiwaController)},  {"skate", "USAGI_0041", typeid(NormalController)},
        {"pestle", "USAGI_0051", typeid(KinakoController)}, {"balloon", "USAGI_0011", typeid(IsobeController)},
        {"cloud", "USAGI_0031", typeid(TsukimiController)},
    };
    for (const Case& c : cases) {
        auto p = start();
        Player& r = p->rabbit();
        ASSERT_EQ(r.modelName(), "USAGI_0001");
        // Drops the effects of the entry, so that the smoke counted below can come only from
        // taking the item.
        p->factory->made.clear();
        ASSERT_TRUE(r.purchaseItem(c.item, false)) << c.item;
        EXPECT_EQ(r.item(), c.item);
        EXPECT_EQ(r.modelName(), c.model) << c.item;
        ASSERT_NE(r.controller(), nullptr);
        EXPECT_EQ(r.controller(), media->models[c.model]) << "the group's one controller of the model";
        // typeid of the dereferenced pointer gives the class of the object itself, not the
        // declared type of the pointer.
        EXPECT_EQ(std::type_index(typeid(*r.controller())), c.controller) << c.item;
        EXPECT_TRUE(r.controller()->listening());
        EXPECT_FALSE(media->models["USAGI_0001"]->listening()) << "the plain controller was put away";
        EXPECT_EQ(r.controller()->usagi()->currentLabel(), "wait_l");
        EXPECT_EQ(p->factory->count("circleSmoke 30 10"), 1) << "ten purple smokes round the rabbit";
        EXPECT_EQ(r.getPlayerState(), PlayerState::Stand);
        // The second argument of purchaseItem tells where the item comes from: false stands for a
        // step and raises PurchaseItem, true for the menu and raises PurchaseItemFromMenu.
        auto taken = p->eventsOf<GameEvent::PurchaseItem>();
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].itemId, c.item);
    }
    // No item and an unknown name both fall back to the plain model, so a model name is there for
    // any input.
    EXPECT_EQ(PlayerItems::modelNameFor(std::nullopt), "USAGI_0001");
    EXPECT_EQ(PlayerItems::modelNameFor(std::string("broom")), "USAGI_0001");
}

TEST_F(PlayerItemsTest, TheModelIsTintedByTheTimeOfDay) {
    struct Case {
        const TimeZone& zone;
        std::uint32_t argb;
    };
    for (const Case& c : {Case{TimeZone::MORNING, 0xFFFFFFFF}, Case{TimeZone::NOON, 0xFFFFFFFF},
                          Case{TimeZone::EVENING, 0xFFFFF4EE}, Case{TimeZone::NIGHT, 0xFFE2F0FF}}) {
        auto p = start(c.zone);
        Player& r = p->rabbit();
        ASSERT_TRUE(r.purchaseItem("cloud", false));
        const glm::vec4 tint = r.controller()->shader()->colorTintFilter().color();
        // Each channel is a byte of the ARGB number scaled to 0..1. The evening's 0xFFFFF4EE gives
        // red 255 / 255 = 1, green 244 / 255 = 0.957 and blue 238 / 255 = 0.933; morning and noon
        // give 1 in all three.
        EXPECT_FLOAT_EQ(tint.r, ((c.argb >> 16) & 0xFF) / 255.0f) << c.zone.toString();
        EXPECT_FLOAT_EQ(tint.g, ((c.argb >> 8) & 0xFF) / 255.0f) << c.zone.toString();
        EXPECT_FLOAT_EQ(tint.b, (c.argb & 0xFF) / 255.0f) << c.zone.toString();
    }
}

TEST_F(PlayerItemsTest, AModelMissingFromTheGroupRefusesTheItemAndTheRabbitStaysAsItWas) {
    // Removed before the play starts, so the group never offers the skim's model to this rabbit.
    media->models.erase("USAGI_0021");
    auto p = start();
    Player& r = p->rabbit();
    // Holding the pestle first gives the refusal something to spoil: a half-done change would show
    // in the item, the model name or the controller.
    ASSERT_TRUE(r.purchaseItem("pestle", true));
    // Created after the pestle was taken, so the messages searched below are those of the refused
    // purchase.
    testsupport::LogRecorder log;
    EXPECT_FALSE(r.purchaseItem("skim", true));
    EXPECT_EQ(r.item(), "pestle");
    EXPECT_EQ(r.modelName(), "USAGI_0051");
    EXPECT_EQ(r.controller(), media->models["USAGI_0051"]);
    EXPECT_EQ(count(*p, GameEvent::PurchaseItemFromMenu::NAME), 1) << "only the pestle was taken";
    const auto errors = log.texts();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [](const std::string& t) { return t.find("USAGI_0021") != std::string::npos; }))
        << "the error names the missing model";
    // The refused item is never charged; the pestle, dropped, is.
    r.cancelItem();
    EXPECT_EQ(charged(*p, "skim"), 0);
    EXPECT_EQ(charged(*p, "pestle"), 1);
}

TEST_F(PlayerItemsTest, SkimBouncesNineTimesAndTheTenthContactIsAMiss) {
    auto p = start();
    Player& r = p->rabbit();
    ASSERT_TRUE(r.purchaseItem("skim", false));
    // Set to red by hand, so that one flip by the take-off ends on blue. If the nine bounces
    // flipped it as well, ten flips would bring it back to red and the last check would fail.
    p->body().currentLevelStatus()["colorSwitch_color"] = "red";
    launchOverWater(*p, -3, 1, 2);
    int bounces = 0;
    // The guard ends the loop if the rabbit never leaves its flight, so a fault shows as a wrong
    // bounce count and not as a hang.
    for (int guard = 0; guard < 5000 && r.getPlayerState() == PlayerState::Jump; ++guard) {
        // Speeds and flight count are read before the step, because the contact is handled inside
        // it and overwrites them.
        const double vx = r.vx(), vy = r.vy(), vz = r.vz();
        const int k = r.count();
        const int used = count(*p, GameEvent::UseItem::NAME);
        p->step();
        // A new UseItem event is the sign of a water contact; without one this was a plain flight
        // step.
        if (count(*p, GameEvent::UseItem::NAME) == used) continue;
        // The tenth contact also raises UseItem but ends the flight, so it must not be counted as
        // a bounce.
        if (r.getPlayerState() != PlayerState::Jump) break;
        ++bounces;
        // The contact's speed is the one after this step's gravity and drag.
        const double vzAtContact = vz + 0.8 - std::min(0.0005 * k, 0.05) * vz;
        // Ground speed has no drag in the flight itself, so the value from before the step is the
        // one divided: -3 becomes -2.4, then -1.92.
        EXPECT_NEAR(r.vx(), vx / 1.25, 1e-9) << "bounce " << bounces;
        EXPECT_NEAR(r.vy(), vy / 1.25, 1e-9) << "bounce " << bounces;
        // The bounce turns the falling speed round and takes 3 off it, but goes up with at least
        // 3. A contact at 10 leaves at 3 - 10 = -7; one at 4 would leave at -1 and is held at -3.
        EXPECT_NEAR(r.vz(), std::min(3 - vzAtContact, -3.0), 1e-9) << "bounce " << bounces;
        EXPECT_LE(r.vz(), -3);
        EXPECT_DOUBLE_EQ(r.z(), 0);
        EXPECT_EQ(r.items().skimCount(), bounces);
        EXPECT_EQ(r.controller()->usagi()->currentLabel(), "jumpwater");
        // The sound climbs from 1 to 5 with the bounces and then stays on 5. At bounce 7 sound 5
        // has played 7 - 4 = 3 times, for bounces 5, 6 and 7.
        EXPECT_EQ(sounds("SE_ACTION_COMBO_JUMP_" + std::to_string(std::min(bounces, 5))), bounces <= 5 ? 1 : bounces - 4);
    }
    EXPECT_EQ(bounces, 9);
    EXPECT_EQ(r.getPlayerState(), PlayerState::Miss);
    EXPECT_EQ(count(*p, GameEvent::UseItem::NAME), 10) << "every contact marks the item used, the tenth too";
    EXPECT_EQ(p->factory->count("splash 10 2,6 3,5"), 9);
    EXPECT_EQ(p->factory->count("ShockWave 0.5"), 9);
    EXPECT_EQ(p->body().currentLevelStatus()["colorSwitch_color"], "blue") << "only the take-off flipped the switch";
}

TEST_F(PlayerItemsTest, SkimKeepsTheRabbitAwakeForEver) {
    auto p = start();
    Player& r = p->rabbit();
    ASSERT_TRUE(r.purchaseItem("skim", false));
    // Far more than a plain rabbit needs: without an item it is asleep within 2000 standing steps.
    p->step(3000);
    EXPECT_FALSE(r.slept());
    EXPECT_EQ(r.getPlayerState(), PlayerState::Stand);
}

TEST_F(PlayerItemsTest, SkateIceLastsFourHundredEightyStepsAndThawsUnderTheRabbit) {
    auto p = start();
    Player& r = p->rabbit();
    ASSERT_TRUE(r.purchaseItem("skate", false));
    // The water freezes in the purchase itself, before any step has run, and the item counts as
    // used from that moment.
    EXPECT_TRUE(p->body().level()->lockByIce);
    EXPECT_EQ(p->factory->water->ice, std::vector<std::string>{"freeze"});
    EXPECT_EQ(count(*p, GameEvent::UseItem::NAME), 1) << "the skate is used at once";
    EXPECT_EQ(count(*p, GameEvent::AutosaveRequired::NAME), 0) << "no autosave for the skate";
    struct Case {
        int steps;  // ice steps run so far
        double rate;
        bool defreezing;
    };
    int run = 0;
    // The rate is the share of the 480 steps still left. After 420 steps 60 are left, 60 / 480 =
    // 0.125, and the thaw has not begun; one step later, with 59 left, it has. So the thaw starts
    // when fewer than 60 steps remain.
    for (Case c : {Case{0, 1, false}, Case{240, 0.5, false}, Case{420, 60.0 / 480, false}, Case{421, 59.0 / 480, true},
                   Case{479, 1.0 / 480, true}}) {
        // The cases hold totals since the freeze, so just the difference to the last case is run.
        p->step(c.steps - run);
        run = c.steps;
        EXPECT_DOUBLE_EQ(r.getIceTimeLeftOnRate(), c.rate) << c.steps;
        EXPECT_EQ(r.isDefreezing(), c.defreezing) << c.steps;
        EXPECT_TRUE(p->body().level()->lockByIce) << c.steps;
    }
    // The 480th step: the lock and the ice go in it, but the item stays in hand one step longer.
    p->step();
    EXPECT_DOUBLE_EQ(r.getIceTimeLeftOnRate(), 0);
    EXPECT_FALSE(p->body().level()->lockByIce);
    EXPECT_EQ(p->factory->water->ice, (std::vector<std::string>{"freeze", "defreeze"}));
    EXPECT_EQ(r.item(), "skate") << "the item goes at the next standing step";
    p->step();
    EXPECT_EQ(r.item(), std::nullopt);
    EXPECT_EQ(count(*p, GameEvent::ItemEnd::NAME), 1);
    EXPECT_EQ(r.modelName(), "USAGI_0001");
    // The answer is true with no skate at all, so by itself it does not tell that a thaw is
    // running.
    EXPECT_TRUE(r.isDefreezing()) << "no skate held";
    EXPECT_EQ(charged(*p, "skate"), 0) << "an item from a step is never charged";
}

TEST_F(PlayerItemsTest, SkateBlinksTheRabbitInItsLastSixtySteps) {
    auto p = start();
    Player& r = p->rabbit();
    ASSERT_TRUE(r.purchaseItem("skate", false));
    // Compares the visibility before and after each step and adds one for every step that changed
    // it.
    auto flips = [&](int steps) {
        int n = 0;
        for (int i = 0; i < steps; ++i) {
            const bool v = r.graphic().visible();
            p->step();
            n += r.graphic().visible() != v;
        }
        return n;
    };
    EXPECT_EQ(flips(420), 0);
    // 420 + 59 = 479 steps, so the count stops just before the ice ends. The graphic flips in
    // practically every one of them; 58 leaves room for one step without a flip where the blinking
    // begins.
    EXPECT_GE(flips(59), 58);
}

TEST_F(PlayerItemsTest, SkateLandsAFlightOnTheIceWithHalfItsGroundSpeedAndTheRabbitSlides) {
    auto p = start();
    Player& r = p->rabbit();
    ASSERT_TRUE(r.purchaseItem("skate", false));
    launchOverWater(*p, 8, -4, 4);
    ASSERT_GE(p->stepUntil([&] { return r.getPlayerState() != PlayerState::Jump; }, 300), 0);
    EXPECT_EQ(r.getPlayerState(), PlayerState::Stand) << "landed on the ice, not in the water";
    // The ice is no step of the level, so the rabbit stands with no landing step. Code that reads
    // the landing step of a standing rabbit has to allow for null.
    EXPECT_EQ(r.getLandingStep(), nullptr);
    EXPECT_DOUBLE_EQ(r.z(), 0);
    EXPECT_EQ(r.missCount(), 0);
    // The slide: half the flight's ground speed, slowing by 1.02 a step.
    const double x = r.x();
    p->step();
    // Half of the flight's 8 is 4, and by the end of this step it has been divided by 1.02 twice:
    // 4 / 1.0404 = 3.845.
    EXPECT_NEAR(r.vx(), 4 / 1.02 / 1.02, 1e-9);
    EXPECT_GT(r.x(), x);
}

TEST_F(PlayerItemsTest, ABalloonFloatRisesThirtyFiveStepsThenSinksFasterWithEveryTap) {
    auto p = start();
    Player& r = p->rabbit();
    ASSERT_TRUE(r.purchaseItem("balloon", false));
    // The float replaces the jump in the first flight step: the ground speed is quartered, 8 to 2
    // and -12 to -3, and the upward 20 gives way to a lift of 0.2 a step.
    launch(*p, 8, -12, -20);
    p->step();
    EXPECT_TRUE(r.isFloating());
    EXPECT_EQ(r.modelName(), "USAGI_0012");
    EXPECT_NEAR(r.vx(), 2, 1e-9) << "a quarter of the take-off speed";
    EXPECT_NEAR(r.vy(), -3, 1e-9);
    EXPECT_NEAR(r.vz(), -0.2, 1e-9);
    EXPECT_EQ(count(*p, GameEvent::UseItem::NAME), 1);
    EXPECT_EQ(sounds("SE_ITEM_BALLOON_FLOAT"), 1);
    // The first step of lift has already run, so one less remains: 35 x 0.2 = 7 upward.
    p->step(PlayerItems::FLOAT_RISE_STEPS - 1);
    EXPECT_NEAR(r.vz(), -7, 1e-9) << "35 steps of lift";
    // Hanging: without taps the sinking speed only fades.
    p->step(60);
    EXPECT_LT(r.vz(), 0);
    EXPECT_GT(r.vz(), -7);
    // A tap below the rabbit pushes it up the screen by 4; from the next step it sinks 0.01
    // faster a step, and the drag on its ground speed grows to 1.03.
    const double vy = r.vy(), vz = r.vz();
    p->press(r.x(), r.y() + 200);
    p->step();
    p->release();
    EXPECT_EQ(r.items().floatTapCount(), 1);
    // In the tap's own step the ground speed still fades by the untapped 1.01 and the push of 4
    // comes on top. Negative y is up the screen, so the push is subtracted.
    EXPECT_NEAR(r.vy(), vy / 1.01 - 4, 1e-6);
    EXPECT_NEAR(r.vz(), vz / 1.03, 1e-9);
    const double vy2 = r.vy(), vz2 = r.vz();
    p->step();
    EXPECT_NEAR(r.vy(), vy2 / 1.03, 1e-9);
    // The tap shows from here on: the fall speed fades by 1.03 as before, then gains 0.01 for each
    // tap so far.
    EXPECT_NEAR(r.vz(), vz2 / 1.03 + 0.01, 1e-9);
    EXPECT_EQ(p->factory->count("BalloonSmoke"), 1);
    EXPECT_EQ(sounds("SE_ITEM_BALLOON_MOVE"), 1);
    // Taps to one side turn the rabbit, at most 8 a step.
    for (int i = 0; i < 6; ++i) {
        // Each tap takes two steps, one with the finger down and one with it up. Without the
        // release the next press would not be a new tap.
        p->press(r.x() - 300, r.y());
        p->step();
        p->release();
        p->step();
    }
    EXPECT_EQ(r.items().floatTapCount(), 7);
    // The turn was held at 8 in the step of the last press and faded by 1.01 in the step after the
    // release, which leaves 7.92. The sign only gives the side, hence the absolute value.
    EXPECT_DOUBLE_EQ(std::abs(r.items().floatRotate()), 8 / 1.01);
    const double sink = r.vz();
    p->step();
    EXPECT_NEAR(r.vz(), sink / 1.03 + 0.07, 1e-9) << "seven taps, seven hundredths a step";
}

TEST_F(PlayerItemsTest, TheLandingButtonDropsTheFloatingRabbitStraightDown) {
    auto p = start();
    Player& r = p->rabbit();
    ASSERT_TRUE(r.purchaseItem("balloon", false));
    launch(*p, 8, -12, -20);
    // Past the 35 steps of lift, so the rabbit is hanging when it is dropped.
    p->step(50);
    ASSERT_TRUE(r.isFloating());
    // Cleared so that the count of one smoke belongs to the change back from the floating model.
    p->factory->made.clear();
    r.startLandingFromFloating();
    EXPECT_FALSE(r.isFloating());
    EXPECT_EQ(r.modelName(), "USAGI_0011");
    EXPECT_EQ(p->factory->count("circleSmoke"), 1);
    EXPECT_EQ(r.controller()->usagi()->currentLabel(), "jumpdown_l");
    // Taken relative to the start pad, since the camera may still scroll during the five steps and
    // would look like ground movement.
    const auto before = rel(*p);
    p->step(5);
    const auto after = rel(*p);
    EXPECT_DOUBLE_EQ(after[0], before[0]) << "no ground speed";
    EXPECT_DOUBLE_EQ(after[1], before[1]) << "no ground speed";
    EXPECT_GT(after[2], before[2]) << "falling";
    EXPECT_GT(r.vz(), 0);
}

TEST_F(PlayerItemsTest, CrossingTheGoalLineWhileFloatingEndsTheFloatWithTheGroundSpeed) {
    auto p = start();
    Player& r = p->rabbit();
    ASSERT_TRUE(r.purchaseItem("balloon", false));
    // The float quarters the -60, which still carries the rabbit across the line well within the
    // limit.
    launch(*p, 0, -60, -20);
    GoalData& goal = *p->body().level()->getGoal();
    // The goal is held by reference, so its y is read afresh after each step and a scroll shifts
    // both sides of the comparison alike.
    ASSERT_GE(p->stepUntil([&] { return r.y() <= goal.y; }, 600), 0);
    EXPECT_FALSE(r.isFloating());
    EXPECT_EQ(r.modelName(), "USAGI_0011");
    EXPECT_LT(r.vy(), 0) << "the float's ground speed is kept";
    EXPECT_EQ(count(*p, GameEvent::OverGoal::NAME), 1);
}

TEST_F(PlayerItemsTest, TheItemCloudCatchesTheRabbitOverTheWaterAndHoldsItWithinOneHundredThirty) {
    struct Case {
        double distance;  // ground distance from the cloud's centre the rabbit is moved to
        bool stays;
    };
    // 129 and 131 enclose the limit of 130, beyond which the cloud no longer holds the rabbit.
    for (Case c : {Case{0, true}, Case{129, true}, Case{131, false}}) {
        // The sounds outlast the play of the case before; left in place, they would break the
        // counts of one below.
        media->sounds.clear();
        auto p = start();
        Player& r = p->rabbit();
        ASSERT_TRUE(r.purchaseItem("cloud", false));
        launchOverWater(*p, 3, -2, 4);
        ASSERT_GE(p->stepUntil([&] { return r.isOnCloud(); }, 300), 0);
        StepData& cloud = *r.items().cloud();
        EXPECT_DOUBLE_EQ(cloud.radius, PlayerItems::CLOUD_RADIUS);
        // A cloud that is not respawnable is no place to come back to after a miss, and it is not
        // the kind of step on which a used menu item is settled.
        EXPECT_FALSE(cloud.isRespawnable());
        EXPECT_EQ(p->body().level()->getUnderStep(r), nullptr) << "the cloud is no step of the level";
        EXPECT_EQ(r.getLandingStep(), &cloud);
        EXPECT_EQ(r.missCount(), 0);
        EXPECT_EQ(count(*p, GameEvent::UseItem::NAME), 1);
        EXPECT_EQ(sounds("SE_ITEM_MOON_APPEAR"), 1);
        ASSERT_GE(untilStanding(*p), 0);
        EXPECT_NEAR(r.z(), -25.2, 1e-9);
        // Moved across the water (as a ghost step's push moves it).
        r.setX(cloud.x + c.distance);
        r.setY(cloud.y);
        p->step(2);
        EXPECT_EQ(r.getLandingStep() == &cloud, c.stays) << c.distance;
        if (c.stays) continue;
        // Off its cloud the rabbit falls like any other; the cloud bursts, and the item, still
        // held, catches it again at the end of the fall.
        EXPECT_FALSE(r.isOnCloud());
        EXPECT_EQ(sounds("SE_ITEM_MOON_DISAPPEAR"), 1);
        // The slip goes through the fall delay first. The catch comes in the Fall state, when the
        // rabbit reaches the water.
        ASSERT_GE(p->stepUntil([&] { return r.getPlayerState() == PlayerState::Fall; }, 60), 0);
        ASSERT_GE(p->stepUntil([&] { return r.isOnCloud(); }, 60), 0);
        EXPECT_EQ(r.missCount(), 0);
    }
}

TEST_F(PlayerItemsTest, AGhostStepPushingTheRabbitOffItsCloudMakesItFall) {
    // A large decoration far to the left pushes whatever stands within 200 of it outward.
    auto p = start(TimeZone::NOON,
                   LevelMapBuilder("begin@0,0; decoration@-700,-300 decoSizeMode=LARGE decoScale=1; goal@0,-1400").build());
    Player& r = p->rabbit();
    StepData* deco = nullptr;
    for (StepData* s : p->body().level()->getAllSteps()) {
        if (s->type() == "decoration") deco = s;
    }
    ASSERT_NE(deco, nullptr);
    ASSERT_TRUE(r.purchaseItem("cloud", false));
    launchOverWater(*p, 0, 0, 4);
    ASSERT_GE(p->stepUntil([&] { return r.isOnCloud(); }, 300), 0);
    ASSERT_GE(untilStanding(*p), 0);
    // The cloud and the rabbit come to just beside the decoration's middle.
    StepData& cloud = *r.items().cloud();
    // All the stored places of the cloud are moved together, so that none still holds the old one.
    // The offset of 10 keeps the rabbit off the exact middle, where an outward push would have no
    // direction.
    cloud.x = cloud.px = cloud.preX = deco->x + 10;
    cloud.y = cloud.py = cloud.preY = deco->y;
    r.setX(cloud.x);
    r.setY(cloud.y);
    // The push depends on this touch; without it the loop below would run out with the rabbit
    // still on its cloud.
    ASSERT_FALSE(p->body().level()->getGhostTouchingSteps(r).empty());
    // Keeps each change of state once, because the fall delay may come and go between two points
    // the test could look at.
    std::vector<PlayerState> states;
    for (int i = 0; i < 200 && r.isOnCloud(); ++i) {
        p->step();
        if (states.empty() || states.back() != r.getPlayerState()) states.push_back(r.getPlayerState());
    }
    EXPECT_FALSE(r.isOnCloud()) << "pushed off, the cloud burst";
    EXPECT_NE(std::find(states.begin(), states.end(), PlayerState::StandToFall), states.end())
        << "slipped off into the fall delay";
    EXPECT_GT(cloud.distance(r.x(), r.y()), 130);
    ASSERT_GE(p->stepUntil([&] { return r.getPlayerState() == PlayerState::Fall; }, 60), 0) << "the fall follows";
    // The cloud item, still held, catches the falling rabbit again: no miss.
    ASSERT_GE(p->stepUntil([&] { return r.isOnCloud(); }, 60), 0);
    EXPECT_EQ(r.missCount(), 0);
}

TEST_F(PlayerItemsTest, AJumpOffTheCloudBurstsItAndTheNextWaterContactIsAMiss) {
    auto p = start();
    Player& r = p->rabbit();
    ASSERT_TRUE(r.purchaseItem("cloud", false));
    launchOverWater(*p, 3, -2, 4);
    ASSERT_GE(untilStanding(*p), 0);
    ASSERT_TRUE(r.isOnCloud());
    ASSERT_NE(r.items().cloudView(), nullptr);
    // A weak pointer watches the view without keeping it alive. The cast is needed because the
    // view is handed out as a step view, not as an actor.
    std::weak_ptr<Actor> view = dynamic_cast<Actor*>(r.items().cloudView())->weak_from_this();
    p->aimAndRelease(0, 120);
    EXPECT_FALSE(r.isOnCloud());
    // This is what sets a jump apart from a slip: after a jump the water contact is a miss,
    // whereas a rabbit that slipped off is caught again.
    EXPECT_TRUE(r.items().jumpedFromCloud());
    EXPECT_TRUE(view.expired()) << "the cloud's view went";
    EXPECT_EQ(count(*p, GameEvent::UseItem::NAME), 2) << "made, and jumped off";
    EXPECT_EQ(sounds("SE_ITEM_MOON_DISAPPEAR"), 1);
    ASSERT_GE(p->stepUntil([&] { return r.getPlayerState() != PlayerState::Jump; }, 300), 0);
    EXPECT_EQ(r.getPlayerState(), PlayerState::Miss);
    EXPECT_FALSE(r.isOnCloud());
}

TEST_F(PlayerItemsTest, APestleHoldsTheRabbitStillInTheAirForTenSteps) {
    auto p = start();
    Player& r = p->rabbit();
    ASSERT_TRUE(r.purchaseItem("pestle", false));
    launch(*p, 4, -6, -20);
    p->step(5);
    // Called directly in mid-flight, so the hold starts at a known step and does not depend on
    // what else would set it off.
    r.paralizeInAir(10);
    EXPECT_EQ(r.controller()->usagi()->currentLabel(), "pestle");
    const auto held = rel(*p);
    p->step(10);
    // All three coordinates must stand still, the height too, so gravity is held off as well.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rel(*p)[i], held[i], 1e-9) << i;
    p->step();
    // The eleventh step moves the rabbit again by its old ground speed of 4 across, so the hold
    // stops the movement without taking the speed.
    EXPECT_GT(std::abs(rel(*p)[0] - held[0]), 1);
}

// Settling and charging: a menu item is charged once it was used (a dropped item counts as
// used) and is settled on a respawnable step; a miss before that gives the item back.
TEST_F(PlayerItemsTest, AMenuItemIsChargedOnlyWhenUsedAndSettledOnASafeStep) {
    struct Case {
        const char* name;
        const char* item;
        bool use;       // float once before landing
        bool drop;      // the user drops it instead
        int charged;
    };
    // Use or drop leads to a charge of 1. The pestle that is merely held stays at 0, since nothing
    // has marked it used.
    const std::vector<Case> cases{
        {"a balloon floated and landed", "balloon", true, false, 1},
        {"a pestle never used, still held", "pestle", false, false, 0},
        {"a pestle dropped without use", "pestle", false, true, 1},
        {"a skim dropped", "skim", false, true, 1},
    };
    for (const Case& c : cases) {
        auto p = start();
        Player& r = p->rabbit();
        ASSERT_TRUE(r.purchaseItem(c.item, true)) << c.name;
        EXPECT_TRUE(r.isItemFromMenu());
        // cancelItem takes the item off at once and settles it in the same call, so no step is
        // needed before the charge is read.
        if (c.drop) {
            r.cancelItem();
            EXPECT_EQ(r.item(), std::nullopt) << c.name;
            EXPECT_EQ(count(*p, GameEvent::ItemEnd::NAME), 1) << c.name;
        }
        if (c.use) {
            // A short hop back onto the start pad: the float comes down on it.
            launch(*p, 0, 0, -4);
            // The float starts in this step and counts as the use; ending it right away lets the
            // rabbit come down on the pad.
            p->step();
            r.startLandingFromFloating();
            ASSERT_GE(untilStanding(*p), 0) << c.name;
            EXPECT_EQ(r.item(), std::nullopt) << c.name << ": the balloon goes on the first landing";
        }
        EXPECT_EQ(charged(*p, c.item), c.charged) << c.name;
        // Fails only when no item is held and a record of a spent one is still left over, which
        // would mean a use that was never settled.
        EXPECT_FALSE(r.getTempSpentItem().has_value() && !r.item()) << c.name << ": settled";
    }
}

TEST_F(PlayerItemsTest, AMenuItemMakesWayForAStepsItemAndIsChargedOnlyIfItWasUsed) {
    for (bool used : {false, true}) {
        auto p = start();
        Player& r = p->rabbit();
        ASSERT_TRUE(r.purchaseItem("skim", true));
        // Marks the skim as used without needing a water contact, so both rounds share the same
        // flight and landing.
        if (used) r.spendItemTemp();
        StepData* itemStep = nullptr;
        for (StepData* s : p->body().level()->getAllSteps()) {
            if (s->item) itemStep = s;
        }
        ASSERT_NE(itemStep, nullptr);
        // Down onto the balloon's step.
        launch(*p, 0, 0, -4);
        // The rabbit takes off first and is moved afterwards, so the landing is a real one on the
        // balloon's step.
        p->step();
        r.setX(itemStep->x);
        r.setY(itemStep->y);
        ASSERT_GE(p->stepUntil([&] { return r.getPlayerState() != PlayerState::Jump; }, 300), 0);
        EXPECT_EQ(r.getLandingStep(), itemStep);
        EXPECT_EQ(count(*p, GameEvent::ItemEnd::NAME), 1) << "the menu item was taken off on landing";
        EXPECT_EQ(p->body().state(), GameBodyState::ApplyItem) << "the step's item is offered";
        // Landing settles the menu item before the step's item is applied: a used skim costs 1, an
        // unused one goes without a charge.
        EXPECT_EQ(charged(*p, "skim"), used ? 1 : 0) << (used ? "used" : "never used");
        // The body shows the new item for the length of the cut and has it on the rabbit a step
        // after that.
        p->step(RabbitGameBody::ITEM_CUT_LENGTH + 1);
        EXPECT_EQ(r.item(), "balloon");
        EXPECT_FALSE(r.isItemFromMenu());
    }
}

TEST_F(PlayerItemsTest, ABalloonLostToAMissComesBackAtTheRespawnUnlessItWasSettled) {
    for (bool settled : {false, true}) {
        auto p = start();
        Player& r = p->rabbit();
        ASSERT_TRUE(r.purchaseItem("balloon", true));
        if (settled) {
            // Floated back onto the start pad: removed and charged there.
            launch(*p, 0, 0, -4);
            p->step();
            r.startLandingFromFloating();
            ASSERT_GE(untilStanding(*p), 0);
            ASSERT_EQ(r.item(), std::nullopt);
        }
        launchOverWater(*p, 2, -1, 4);
        if (!settled) {
            EXPECT_TRUE(r.isFloating());
            // A floating rabbit could hang over the water for a long time, so the float is ended
            // and the rabbit drops. In the settled round there is no balloon left and the flight
            // is a plain one.
            r.startLandingFromFloating();
        }
        ASSERT_GE(p->stepUntil([&] { return r.getPlayerState() == PlayerState::Miss; }, 300), 0);
        ASSERT_GE(untilStanding(*p), 0);
        EXPECT_EQ(r.missCount(), 1);
        if (settled) {
            EXPECT_EQ(r.item(), std::nullopt);
            EXPECT_EQ(r.modelName(), "USAGI_0001");
        } else {
            EXPECT_EQ(r.item(), "balloon") << "given back";
            EXPECT_EQ(r.modelName(), "USAGI_0011");
            // The respawn restores the balloon with its use undone. The float before the miss
            // leaves no trace, so the balloon is charged only after another use.
            EXPECT_FALSE(r.getTempSpentItem().has_value()) << "as it was when taken";
            EXPECT_TRUE(r.isItemFromMenu());
        }
        EXPECT_EQ(charged(*p, "balloon"), settled ? 1 : 0);
    }
}

TEST_F(PlayerItemsTest, ARespawnWithTheSkateInItsStatusEndsWithNoItemAndThePlainModel) {
    auto p = start();
    Player& r = p->rabbit();
    ASSERT_TRUE(r.purchaseItem("skate", false));
    // The status holds the skate like any other item, yet the respawn at the end must not hand it
    // back, because its ice cannot be resumed.
    ASSERT_EQ(r.respawnStatus().item, "skate");
    // Off the pad in the ice's last step: the ice is gone under the flight and the water misses.
    p->step(PlayerItems::FREEZE_DURATION - 1);
    // One step of ice remains, and the take-off step inside launchOverWater uses it up. The lock
    // is therefore gone before the rabbit is over the water.
    ASSERT_EQ(r.items().skateTimer(), 1);
    launchOverWater(*p, -2, 1, 4);
    EXPECT_FALSE(p->body().level()->lockByIce);
    ASSERT_GE(p->stepUntil([&] { return r.getPlayerState() == PlayerState::Miss; }, 300), 0);
    // The item is taken off in a standing step, so it is still in hand during the flight and the
    // miss, though its ice is gone.
    EXPECT_EQ(r.item(), "skate");
    ASSERT_GE(untilStanding(*p), 0);
    EXPECT_EQ(r.item(), std::nullopt);
    EXPECT_EQ(r.modelName(), "USAGI_0001");
    EXPECT_EQ(r.respawnStatus().item, std::nullopt);
    EXPECT_FALSE(p->body().level()->lockByIce);
    EXPECT_EQ(p->factory->water->ice.back(), "defreeze");
    EXPECT_EQ(count(*p, GameEvent::ItemEnd::NAME), 1);
}

TEST_F(PlayerItemsTest, DroppingIsOnlyForAStandingRabbitWithAnItem) {
    auto p = start();
    Player& r = p->rabbit();
    r.cancelItem();
    EXPECT_EQ(count(*p, GameEvent::ItemEnd::NAME), 0) << "nothing held";
    ASSERT_TRUE(r.purchaseItem("pestle", true));
    launch(*p, 0, 0, -8);
    p->step();
    r.cancelItem();
    EXPECT_EQ(r.item(), "pestle") << "not in flight";
    ASSERT_GE(untilStanding(*p), 0);
    // Counted after the landing, which may save by itself, so the extra one can only come from the
    // drop.
    const int saves = count(*p, GameEvent::AutosaveRequired::NAME);
    r.cancelItem();
    EXPECT_EQ(r.item(), std::nullopt);
    EXPECT_EQ(r.modelName(), "USAGI_0001");
    // The pestle was never used; dropping it is enough to be charged.
    EXPECT_EQ(charged(*p, "pestle"), 1);
    EXPECT_EQ(count(*p, GameEvent::AutosaveRequired::NAME), saves + 1) << "dropped on a safe step";
    // The status is renewed with the drop, so a later miss does not bring the pestle back.
    EXPECT_EQ(r.respawnStatus().item, std::nullopt);
}

}  // namespace
}  // namespace rabbit
