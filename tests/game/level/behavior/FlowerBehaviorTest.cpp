// Flowers and summoned animals: linking to the switches of their id, the opening check and the
// cut scene, the saved open flag, the opening effects and spawn, and the animals' pictures,
// shadows, states and wobble.
#include "game/level/behavior/FlowerBehavior.h"
#include "game/level/behavior/SummonFrogBehavior.h"
#include "game/level/behavior/SwitchBehavior.h"
#include "support/level/StepPlayFixture.h"

using namespace rabbit;
using namespace testsupport;
using Json = nlohmann::json;
using C = LevelMapBuilder;

namespace {

// Builds whole levels, because a flower finds its switches by id among the level's steps. Tests
// press switches, set the game body's state and call level.update() to run the opening check.
class FlowerLevelTest : public StepPlayFixture {
protected:
    void build(const std::string& description) { level.generateSequence(LevelMapBuilder(description).build(), 60); }
    // Keeps the level's order, which lets a test pick a step by its place in the description.
    // Callers use front() or an index straight away, so the description must contain the type.
    std::vector<StepData*> ofType(const std::string& type) const {
        std::vector<StepData*> out;
        for (StepData* s : level.getAllSteps())
            if (s->type() == type) out.push_back(s);
        return out;
    }
    // Also works for summoned animals, whose behaviours derive from FlowerBehavior. A step of
    // another kind makes the reference cast throw std::bad_cast and fails the test.
    static FlowerBehavior& flower(StepData& s) { return dynamic_cast<FlowerBehavior&>(s.behavior()); }
    // The rabbit is moved first so that the switch is stepped on from its centre. Standing also
    // returns the game body to "neutral", so a test that needs another state must set it after the
    // press.
    void press(StepData& sw) {
        rabbit.place(sw.x, sw.y);
        sw.behavior().onPlayerStand(rabbit);
    }
};

TEST_F(FlowerLevelTest, AFlowerOpensOnceAllItsSwitchesAreOnAndTheGameBodyIsFree) {
    // The normal step shares id 2 and the third switch has id 3; neither may be linked, which
    // leaves two switches for the flower.
    build("begin@0,0; switch@-200,-300 id=2; switch@200,-300 id=2; switch@0,-600 id=3; normal@0,-900 id=2;"
          "flower@0,-1200 id=2; goal@0,-2500");
    auto switches = ofType("switch");
    StepData& f = *ofType("flower").front();
    ASSERT_EQ(flower(f).linkedSwitches().size(), 2u);
    for (StepData* sw : flower(f).linkedSwitches()) {
        EXPECT_EQ(sw->id, 2);
        // The link runs both ways: the flower lists its switches, and each switch points back to
        // the flower.
        EXPECT_EQ(dynamic_cast<SwitchBehavior&>(sw->behavior()).getFlower(), &flower(f));
    }
    EXPECT_EQ(dynamic_cast<SwitchBehavior&>(switches[2]->behavior()).getFlower(), nullptr);
    EXPECT_TRUE(f.ghost);
    EXPECT_FALSE(f.behavior().isLandable());

    body.state_ = GameBodyState::Neutral;
    level.update();
    EXPECT_FALSE(flower(f).isOpenForSave());
    // One of two switches is on, so even with the game body free neither the flag nor the cut
    // scene may come.
    press(*flower(f).linkedSwitches()[0]);
    level.update();
    EXPECT_FALSE(flower(f).isOpenForSave());
    EXPECT_TRUE(body.flowerCuts.empty());

    // The last switch while the rabbit is in the air: the flag at once, the cut scene waits.
    press(*flower(f).linkedSwitches()[1]);
    body.state_ = GameBodyState::Jump;  // standing returned it to "neutral"; the rabbit jumped on
    level.update();
    EXPECT_TRUE(flower(f).isOpenForSave());
    EXPECT_EQ(f.behavior().getDataOnSave(), (Json{{"SAVE_isOpen", true}}));
    // A second update in the air shows that the request is held back for as long as the state is
    // not neutral, not just for one update.
    level.update();
    EXPECT_TRUE(body.flowerCuts.empty());
    body.state_ = GameBodyState::Neutral;
    level.update();
    // The list must hold the flower exactly once; the flag set earlier does not stop the cut scene
    // from being requested later.
    EXPECT_EQ(body.flowerCuts, (std::vector<StepData*>{&f}));
}

TEST_F(FlowerLevelTest, AFlowerWithoutSwitchesOpensAtTheFirstFreeUpdate) {
    build("begin@0,0; flower@0,-300 id=7; goal@0,-2000");
    StepData& f = *ofType("flower").front();
    // With an empty list the condition that all switches are on holds at once, so a flower whose
    // id no switch shares needs no press.
    EXPECT_TRUE(flower(f).linkedSwitches().empty());
    level.update();
    EXPECT_TRUE(flower(f).isOpenForSave());
    EXPECT_TRUE(body.flowerCuts.empty());  // the rabbit's entrance is still running
    body.state_ = GameBodyState::Neutral;
    level.update();
    EXPECT_EQ(body.flowerCuts.size(), 1u);
    // Shown: the check stops and the flag keeps its value.
    f.ghost = false;
    // Emptied so that a repeated request would show up: the game body is still neutral and the
    // flag still set, and ghost being false is what ends the check.
    body.flowerCuts.clear();
    level.update();
    EXPECT_TRUE(body.flowerCuts.empty());
    EXPECT_TRUE(flower(f).isOpenForSave());
}

TEST_F(FlowerLevelTest, TheSavedOpenFlagShowsOrHidesTheFlowerAtOnce) {
    build("begin@0,0; switch@0,-300 id=1; flower@0,-600 id=1; summonSeal@0,-900 id=1; goal@0,-2000");
    StepData& f = *ofType("flower").front();
    StepData& seal = *ofType("summonSeal").front();
    // Loading true shows the flower within the call, with no cut scene, since the player already
    // saw it open.
    f.behavior().setDataOnLoad({{"SAVE_isOpen", true}});
    EXPECT_FALSE(f.ghost);
    EXPECT_TRUE(flower(f).isOpenForSave());
    EXPECT_TRUE(body.flowerCuts.empty());
    // An animal saves its state beside the flag, and the two are independent: it can be hidden and
    // still come back as "landed".
    seal.behavior().setDataOnLoad({{"SAVE_state", "landed"}, {"SAVE_isOpen", false}});
    EXPECT_TRUE(seal.ghost);
    EXPECT_EQ(seal.currentState(), "landed");
    level.update();
    EXPECT_EQ(seal.currentState(), "landed");  // the restored state replaced the requested "normal"
    // Hidden again by the status, it follows its switch: off, so it stays closed.
    body.state_ = GameBodyState::Neutral;
    level.update();
    EXPECT_FALSE(flower(seal).isOpenForSave());
    EXPECT_EQ(seal.behavior().getDataOnSave(), (Json{{"SAVE_state", "landed"}, {"SAVE_isOpen", false}}));
    // A flag of another kind changes nothing; an empty status neither.
    StepData& again = *ofType("flower").front();
    // The text "yes" is not a boolean and is ignored without an error. This is the same flower
    // that was loaded open above, so staying shown means that neither call touched it.
    again.behavior().setDataOnLoad({{"SAVE_isOpen", "yes"}});
    again.behavior().setDataOnLoad(Json::object());
    EXPECT_FALSE(again.ghost);
}

using FlowerTest = StepPlayFixture;

TEST_F(FlowerTest, AFlowersPictureShadowAndOpeningEffect) {
    // A radius of 112.5 is half the base of 225, which gives the scale of 0.5 used in the checks
    // below.
    StepData& plain = make("flower", {{"radius", 112.5}, {"viewTypeNumber", 2}});
    EXPECT_DOUBLE_EQ(plain.behavior().viewTop(), 0 - 10);  // hidden: z less the ghost height
    FakeStepView& view = show(plain);
    IPicture& pic = surface(view);
    EXPECT_EQ(pic.name(), "OBJ_FLOWER_02$");
    plain.behavior().onViewUpdate(view);
    plain.behavior().onReflexUpdate(*view.reflex(), view);
    EXPECT_EQ(pic.currentFrame(), 1);
    EXPECT_DOUBLE_EQ(pic.scaleX(), 0.5);
    // A shown flower's shadow is 4 times the picture's scale, here 2; while hidden it is a quarter
    // of that, 0.5.
    EXPECT_DOUBLE_EQ(view.reflex()->graphic().scaleX(), 0.5 * 4 / 4);

    plain.spawn();
    // The flower turns solid inside spawn() itself, before any time has passed.
    EXPECT_FALSE(plain.ghost);
    ASSERT_EQ(body.factory.smokes.size(), 1u);
    EXPECT_EQ(body.factory.smokes[0].actor, &view);
    EXPECT_DOUBLE_EQ(body.factory.smokes[0].radius, 112.5);
    EXPECT_EQ(body.factory.smokes[0].count, 30);
    // The shown frame and the full shadow are read after the opening has had time to run. The
    // sound list below also covers this time, so a flower, unlike an animal, adds no footstep.
    seconds(1.2);
    plain.behavior().onViewUpdate(view);
    plain.behavior().onReflexUpdate(*view.reflex(), view);
    EXPECT_EQ(pic.currentFrame(), 0);
    EXPECT_DOUBLE_EQ(view.reflex()->graphic().scaleX(), 0.5 * 4);
    EXPECT_DOUBLE_EQ(plain.behavior().viewTop(), plain.z - 10);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_GIMMICK_SPAWN"}));

    // A configured opening effect replaces the smoke; "flower" configurations miss the animals.
    const std::vector<Json> configs = {C::config("flower", 0, {{"effect_open", "OPEN_A"}, {"radius", 450}})};
    StepData& fancy = make("flower", {{"px", 10}, {"py", 20}}, configs);
    // The view is moved to 0 while the step's px is 10, and the effect is expected at 10. Its y is
    // py plus 10, so 30, and its z is 10 up, at -10.
    show(fancy).setX(0);
    fancy.spawn();
    auto effects = body.manager.live("ReelGimickEffect");
    ASSERT_EQ(effects.size(), 1u);
    auto* e = dynamic_cast<FakeEffect*>(effects[0]);
    EXPECT_EQ(e->label, "OPEN_A");
    EXPECT_DOUBLE_EQ(e->scale, 0.5);
    EXPECT_DOUBLE_EQ(e->x(), 10);
    EXPECT_DOUBLE_EQ(e->y(), 30);
    EXPECT_DOUBLE_EQ(e->z(), -10);
    StepData& frog = make("summonFrog", {}, configs);
    // The frog was given the same list with its radius of 450 and still has the base radius of
    // 225, so the entry's type has to match exactly.
    EXPECT_DOUBLE_EQ(dynamic_cast<StepBehaviorBase&>(frog.behavior()).baseRadius(), 225);
}

TEST_F(FlowerTest, AnimalsBeforeAndAfterTheyAreSummoned) {
    struct Case {
        std::string type;
        bool hiddenSeen;
        double hiddenAlpha;
        int hiddenFrame, shownFrame, landedFrame;
        bool hiddenShadowSeen;
        int hiddenShadowFrame, shownShadowFrame;
    } cases[] = {
        {"summonFrog", false, 1, 0, 0, 2, true, 0, 0},
        {"summonJellyfish", true, 0.6, 1, 0, 0, false, 0, 0},
        {"summonSeal", false, 1, 0, 0, 1, true, 0, 1},
    };
    // The jellyfish is the odd one: while hidden it can be seen at alpha 0.6 and without a shadow,
    // whereas the frog and the seal hide the picture but keep the shadow visible.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        StepData& s = make(c.type, {{"radius", 112.5}});
        EXPECT_EQ(s.currentState(), "normal");
        FakeStepView& view = show(s);
        IPicture& pic = surface(view);
        IPicture& shadow = view.reflex()->graphic().childAt(0);
        EXPECT_EQ(pic.name(), "OBJ_ANIMAL_APPEAR_01$");
        EXPECT_EQ(shadow.name(), "OBJ_SHADOW_ANIMAL_APPEAR_01$");
        EXPECT_EQ(shadow.color(), 0xA04010u);
        s.behavior().onViewUpdate(view);
        s.behavior().onReflexUpdate(*view.reflex(), view);
        EXPECT_EQ(pic.visible(), c.hiddenSeen);
        EXPECT_DOUBLE_EQ(pic.alpha(), c.hiddenAlpha);
        EXPECT_EQ(pic.currentFrame(), c.hiddenFrame);
        // The radius gives 0.5 for each animal, and the hidden jellyfish is shrunk by a further
        // 0.6, to 0.3.
        EXPECT_DOUBLE_EQ(pic.scaleX(), c.type == "summonJellyfish" ? 0.3 : 0.5);
        EXPECT_EQ(shadow.visible(), c.hiddenShadowSeen);
        EXPECT_EQ(shadow.currentFrame(), c.hiddenShadowFrame);

        s.spawn();
        seconds(1.2);
        EXPECT_DOUBLE_EQ(s.radius, 112.5);
        s.behavior().onViewUpdate(view);
        s.behavior().onReflexUpdate(*view.reflex(), view);
        EXPECT_TRUE(pic.visible());
        EXPECT_DOUBLE_EQ(pic.alpha(), 1);
        EXPECT_EQ(pic.currentFrame(), c.shownFrame);
        EXPECT_TRUE(shadow.visible());
        EXPECT_EQ(shadow.currentFrame(), c.shownShadowFrame);

        rabbit.place(s.x, s.y);
        s.behavior().onPlayerStand(rabbit);
        // The state is read after an update both here and when the rabbit leaves, as the handlers'
        // change of state shows up in the step's own update.
        s.update(1);
        EXPECT_EQ(s.currentState(), "landed");
        s.behavior().onViewUpdate(view);
        EXPECT_EQ(pic.currentFrame(), c.landedFrame);
        s.behavior().onPlayerAway(rabbit);
        s.update(2);
        EXPECT_EQ(s.currentState(), "normal");
    }
}

TEST_F(FlowerTest, AnAnimalComesUpWithSplashesAndItsFootstep) {
    StepData& seal = make("summonSeal", {{"px", 100}, {"py", 400}, {"radius", 112.5}});
    FakeStepView& view = show(seal);
    view.setX(100);
    view.setY(400);
    seal.spawn();
    auto splashes = body.manager.live("WaterImpact");
    ASSERT_EQ(splashes.size(), 4u);
    // The first splash lies 30 left of the seal's x of 100 and 30 beyond its y of 400; the last
    // one lies 50 to the right.
    EXPECT_DOUBLE_EQ(splashes[0]->x(), 70);
    EXPECT_DOUBLE_EQ(splashes[0]->y(), 430);
    EXPECT_DOUBLE_EQ(splashes[0]->graphic().scaleX(), 1.25);
    EXPECT_DOUBLE_EQ(splashes[0]->graphic().scaleY(), 0.5);
    EXPECT_DOUBLE_EQ(splashes[3]->x(), 150);
    EXPECT_DOUBLE_EQ(splashes[3]->graphic().scaleY(), 0.75);
    ASSERT_EQ(body.factory.splashes.size(), 1u);
    EXPECT_EQ(body.factory.splashes[0].count, 40);
    // The drops' speed shrinks with the animal, 5.5 * 0.5 = 2.75 at half size.
    EXPECT_DOUBLE_EQ(body.factory.splashes[0].maxSpeed, 5.5 * 0.5);
    EXPECT_DOUBLE_EQ(body.factory.splashes[0].maxRise, 30);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_GIMMICK_SPAWN"}));
    seconds(0.5);
    // The footstep comes late: after 0.5 seconds there is still one sound, and by 1.2 seconds the
    // second has been played.
    EXPECT_EQ(media->sounds.size(), 1u);
    seconds(0.7);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_GIMMICK_SPAWN", "SE_FOOTSTEPS_SEAL"}));
}

TEST_F(FlowerTest, AnAnimalKeepsTheTiltOfItsLastWobbleAndGrowsWhileLifted) {
    StepData& frog = make("summonFrog");
    FakeStepView& view = show(frog);
    // Shown by hand instead of through spawn(), so no opening sound or movement mixes with the
    // wobble.
    frog.ghost = false;
    rabbit.place(45, 0);  // sway 0.2 of the radius
    frog.behavior().onPlayerStand(rabbit);
    EXPECT_DOUBLE_EQ(frog.z, -5);
    // The rabbit stands 45 / 225 = 0.2 of the radius to the right, and the tilt is -8 * 0.2 = -1.6
    // degrees of rotation, against the side it stands on.
    EXPECT_DOUBLE_EQ(frog.rotation, -1.6);
    frog.behavior().onViewUpdate(view);
    // Negative z is up, so a lift of 5 enlarges the picture to 1.01.
    EXPECT_DOUBLE_EQ(surface(view).scaleX(), 1 + 5 * 0.002);
    seconds(7);
    EXPECT_NEAR(frog.z, 0, 1e-6);
    // The height swings back to 0 but the rotation is not reset, so the next wobble begins from
    // this tilt.
    EXPECT_DOUBLE_EQ(frog.rotation, -1.6);
    rabbit.place(-100, 0);
    frog.behavior().onPlayerJumping(rabbit);
    // At -100 the rabbit is about 0.44 of the radius out, yet the tilt has the same size as at 45,
    // with the sign turned.
    EXPECT_DOUBLE_EQ(frog.rotation, 1.6);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_FOOTSTEPS_FROG"}));
}

TEST_F(FlowerTest, TheFrogBlinksOnlyWhileShown) {
    StepData& frog = make("summonFrog");
    FakeStepView& view = show(frog);
    auto& b = dynamic_cast<SummonFrogBehavior&>(frog.behavior());
    // These hidden updates must not count towards the blink; if they did, it would come ten
    // entries early in the list below.
    for (int i = 0; i < 10; ++i) frog.behavior().onViewUpdate(view);
    EXPECT_EQ(b.blinkCounter(), 0);
    frog.ghost = false;
    std::vector<int> frames;
    for (int i = 0; i < 201; ++i) {
        frog.behavior().onViewUpdate(view);
        frames.push_back(surface(view).currentFrame());
    }
    // Round brackets make 194 zeros; braces would make a vector of the two values 194 and 0. With
    // the seven frames added the list has 201 entries, one for each update: the blink starts at
    // the 195th, shows frames 1, 2 and 1 for two updates each, and is over at the 201st.
    std::vector<int> expected(194, 0);
    for (int f : {1, 1, 2, 2, 1, 1, 0}) expected.push_back(f);
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(b.blinkCounter(), 1);
}

}  // namespace
