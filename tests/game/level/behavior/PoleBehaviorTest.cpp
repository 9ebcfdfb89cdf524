// Poles: their sizes before and after configuration, the view rectangle, push-out and bump,
// the pestle's break and the pole's return, fading behind it, shaking, rubble blinking, the
// shadow and a saved state.
#include <cmath>

#include <gtest/gtest.h>

#include "game/level/behavior/PoleBehavior.h"
#include "support/level/StepPlayFixture.h"

using namespace rabbit;
using namespace testsupport;

namespace {

// Drives single pole steps by hand and checks their size, collisions, break and rebuild cycle,
// drawing and saved state. The pole() helper builds a step at the origin, the shared rabbit is
// placed beside it, and a behaviour callback is called directly. Push-out and bump act inside that
// call, while a break is merely started there and advances through fixedStep(), which runs the
// step's update before its view's. The rabbit, the media and the game body keep their records
// between calls, so a test that loops over cases has to reset what it reads.
class PoleBehaviorTest : public StepPlayFixture {
protected:
    // Puts px and py at 0, so the rabbit coordinates in the tests are also offsets from the pole's
    // centre. The record's radius of 90 is there to be ignored: it differs from the pole's own 30,
    // so a pole that read its record would fail the size test.
    StepData& pole(Json data = Json::object(), const std::vector<Json>& configs = {}) {
        if (!data.contains("px")) data["px"] = 0;
        if (!data.contains("py")) data["py"] = 0;
        data["radius"] = data.value("radius", 90);
        return make("pole", data, configs);
    }
    // One fixed step: the pole's update (with its state change reaching the view), then its view.
    void fixedStep(StepData& s) { run(s); }
};

TEST_F(PoleBehaviorTest, APoleIsSizedByItsOwnDefaultsOrItsConfigurationNeverByItsRecord) {
    // Nothing is configured yet, so the step still measures 225 by 10, and even here the record's
    // 90 is not taken. The pole's own 30 by 600 appears once pole() has configured it.
    StepData raw("pole", Json{{"radius", 90}});
    EXPECT_DOUBLE_EQ(raw.radius, 225);
    EXPECT_DOUBLE_EQ(raw.height, 10);
    EXPECT_EQ(raw.currentState(), "normal");
    StepData& plain = pole();
    EXPECT_DOUBLE_EQ(plain.radius, 30);
    EXPECT_DOUBLE_EQ(plain.height, 600);
    StepData& fat = pole({{"viewTypeNumber", 2}}, {LevelMapBuilder::config("pole", 2, {{"radius", 45}, {"height", 300}})});
    EXPECT_DOUBLE_EQ(fat.radius, 45);
    EXPECT_DOUBLE_EQ(fat.height, 300);
    EXPECT_FALSE(plain.behavior().isLandable());
    EXPECT_FALSE(plain.isRespawnable());
    // The area starts at y 100 and is 40 high, so its bottom is 140. The view rectangle adds the
    // pole's height and 300 above, giving -800, then 120 below and 20 on either side.
    Rect r = plain.behavior().calcViewRectFromArea(Rect{0, 100, 60, 40});
    EXPECT_DOUBLE_EQ(r.top(), 100 - 600 - 300);
    EXPECT_DOUBLE_EQ(r.bottom(), 140 + 120);
    EXPECT_DOUBLE_EQ(r.left(), -20);
    EXPECT_DOUBLE_EQ(r.right(), 80);
}

TEST_F(PoleBehaviorTest, FlyingIntoThePolePushesOutAndAFrontHitBumpsBack) {
    // A bump needs three things at once: the rabbit in front (positive y here), moving up the
    // screen, and within radius + 10 = 40 across. The failing cases break one condition at a time,
    // and 45 and 39 lie on either side of the limit.
    struct Case {
        const char* what;
        Point at;
        double vy;
        bool bump;
    } cases[] = {
        {"front, moving up", {10, 20}, -8, true},
        {"front, moving down", {10, 20}, 8, false},
        {"back, moving up", {10, -20}, -8, false},
        {"side beyond radius + 10", {45, 5}, -8, false},
        {"front, just within radius + 10 across", {39, 30}, -8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StepData& s = pole();
        // A new player drops the stars, cancelled floats and velocity of the previous case. The
        // sounds live in the shared media, so they need their own clear.
        rabbit = FakePlayer(&body);
        media->sounds.clear();
        rabbit.place(c.at.x, c.at.y, -20);
        rabbit.setVx(4);
        rabbit.setVy(c.vy);
        rabbit.setVz(6);
        // Measured before the call because the push-out removes the overlap. A case that starts
        // without overlap has nothing to be pushed out of, so the two checks below are skipped for
        // it.
        const double before = s.intersectActor(rabbit);
        s.behavior().onPlayerCollision(rabbit);
        if (before > 0) {
            EXPECT_NEAR(s.intersectActor(rabbit), 0, 1e-9);  // out of the disc, away from the centre
            // y is weighted by 1.5 because the disc is flattened on screen. At (10, 20) the
            // distance from the centre is hypot(10, 30), about 31.6, and it must have grown.
            EXPECT_GT(std::hypot(rabbit.x(), 1.5 * rabbit.y()), std::hypot(c.at.x, 1.5 * c.at.y));
        }
        if (c.bump) {
            // The bump turns the ground velocity round at a quarter of its size, 4 to -1 and -8 to
            // 2, and stops the vertical motion altogether.
            EXPECT_DOUBLE_EQ(rabbit.vx(), -1);
            EXPECT_DOUBLE_EQ(rabbit.vy(), -c.vy / 4);
            EXPECT_DOUBLE_EQ(rabbit.vz(), 0);
            EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_ACTION_BUMP"}));
            EXPECT_EQ(rabbit.stars.size(), 4u);
            EXPECT_EQ(as<PoleBehavior>(s).bumpTimer, 50);
            EXPECT_EQ(rabbit.floatsCancelled, 1);  // a balloon float ends
        } else {
            EXPECT_DOUBLE_EQ(rabbit.vx(), 4);
            EXPECT_DOUBLE_EQ(rabbit.vz(), 6);
            EXPECT_TRUE(media->sounds.empty());
            EXPECT_EQ(as<PoleBehavior>(s).bumpTimer, 0);
        }
        EXPECT_EQ(s.currentState(), "normal");
    }
}

TEST_F(PoleBehaviorTest, ComingDownOnTheTopIsACollisionNeverAStand) {
    StepData& s = pole();
    // z -600 is exactly the top of a default pole. Both callbacks must leave no trace of standing
    // and still push the rabbit out of the disc; with vy 0 it is not moving up the screen, so
    // there is no bump sound either.
    rabbit.place(5, 0, -600);
    rabbit.setVz(10);
    s.behavior().onPlayerLanding(rabbit);
    s.behavior().onPlayerStand(rabbit);
    EXPECT_TRUE(rabbit.landedOn.empty());
    EXPECT_TRUE(rabbit.playerStates.empty());
    EXPECT_TRUE(rabbit.respawnPoints.empty());
    EXPECT_TRUE(body.stateChanges.empty());
    EXPECT_NEAR(s.intersectActor(rabbit), 0, 1e-9);
    EXPECT_DOUBLE_EQ(s.z, 0);  // no wobble
    EXPECT_TRUE(media->sounds.empty());
}

TEST_F(PoleBehaviorTest, ThePestleBreaksThePoleWhichLiesInRubbleFor200UpdatesAndStandsAgain) {
    StepData& s = pole({{"viewTypeNumber", 3}});
    FakeStepView& view = show(s);
    auto& p = as<PoleBehavior>(s);
    IPicture& pic = view.graphic_.childAt(0);
    EXPECT_EQ(pic.name(), "OBJ_POLE_03$");
    // The shadow picture sits one level down, inside a box. Its frames run opposite to the pole's:
    // the shadow shows 1 for a standing pole and 0 for rubble, the pole 0 and 1.
    auto& shadowBox = dynamic_cast<FakePicture&>(view.reflex()->graphic().childAt(0));
    IPicture& shade = shadowBox.childAt(0);
    EXPECT_EQ(shade.name(), "OBJ_SHADOW_POLE_01$");
    EXPECT_EQ(shade.currentFrame(), 1);
    EXPECT_DOUBLE_EQ(view.reflex()->graphic().scaleX(), 4);  // the rates alone

    rabbit.item_ = "pestle";
    rabbit.place(10, 10, -30);
    const double x = rabbit.x();
    s.behavior().onPlayerCollision(rabbit);  // fixed step t
    EXPECT_EQ(rabbit.itemsSpent, 1);
    EXPECT_EQ(rabbit.paralyses, (std::vector<int>{10}));
    EXPECT_DOUBLE_EQ(rabbit.x(), x);  // no push-out
    // The hit itself leaves the state alone. The next update moves it to interval and ten more
    // reach pulverized, which makes t + 11.
    EXPECT_EQ(s.currentState(), "normal");
    fixedStep(s);  // t + 1
    EXPECT_EQ(s.currentState(), "interval");
    fixedStep(s);
    s.behavior().onPlayerCollision(rabbit);  // an interval pole is not hit again
    EXPECT_EQ(rabbit.itemsSpent, 1);
    for (int i = 0; i < 8; ++i) fixedStep(s);
    EXPECT_EQ(s.currentState(), "interval");  // t + 10
    EXPECT_FALSE(s.ghost);
    fixedStep(s);  // t + 11
    EXPECT_EQ(s.currentState(), "pulverized");
    EXPECT_TRUE(s.ghost);
    EXPECT_EQ(view.bursts, (std::vector<std::string>{"pulverize"}));
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_ITEM_BREAK_ROCK"}));
    EXPECT_DOUBLE_EQ(s.height, 10);
    EXPECT_EQ(pic.currentFrame(), 1);
    EXPECT_EQ(shade.currentFrame(), 0);
    // The rubble blinks with the standing pole through its last 50 updates.
    for (int i = 0; i < 150; ++i) fixedStep(s);
    // The countdown started at 200 on t + 11 and 150 updates are used up. The blinking sets in
    // below 50: 49 still shows the rubble, 48 the standing pole.
    EXPECT_EQ(p.rebuildInterval, 50);
    EXPECT_EQ(pic.currentFrame(), 1);
    fixedStep(s);
    EXPECT_EQ(pic.currentFrame(), 1);  // 49
    fixedStep(s);
    EXPECT_EQ(pic.currentFrame(), 0);  // 48
    // These 47 steps bring the countdown from 48 to 1, and the next one ends it, so the rubble
    // lasts from t + 11 to t + 211.
    for (int i = 0; i < 47; ++i) fixedStep(s);
    EXPECT_EQ(s.currentState(), "pulverized");  // t + 210
    fixedStep(s);  // t + 211
    EXPECT_EQ(s.currentState(), "normal");
    EXPECT_FALSE(s.ghost);
    EXPECT_DOUBLE_EQ(s.height, 600);
    EXPECT_EQ(pic.currentFrame(), 0);
    EXPECT_EQ(shade.currentFrame(), 1);
    // With the pestle every standing pole breaks, and each hit spends the item again.
    StepData& other = pole();
    // item_ is not set again, so the fake rabbit still carries the pestle after spending it. No
    // update is needed, because the item is spent in the collision itself.
    other.behavior().onPlayerCollision(rabbit);
    EXPECT_EQ(rabbit.itemsSpent, 2);
}

TEST_F(PoleBehaviorTest, APoleBrokenWithoutAViewStaysTallAndSilent) {
    StepData& s = pole();
    rabbit.item_ = "pestle";
    s.behavior().onPlayerCollision(rabbit);
    for (int i = 0; i < 11; ++i) fixedStep(s);
    EXPECT_EQ(s.currentState(), "pulverized");
    // The drop to height 10 and the breaking sound need a view; without one the state still
    // changes, but the pole keeps its 600.
    EXPECT_DOUBLE_EQ(s.height, 600);
    EXPECT_TRUE(media->sounds.empty());
}

TEST_F(PoleBehaviorTest, ThePoleFadesWhileTheRabbitIsBehindItAndShakesAfterABump) {
    StepData& s = pole({{"reversed", true}});
    FakeStepView& view = show(s);
    EXPECT_DOUBLE_EQ(view.graphic_.childAt(0).scaleX(), -1);  // mirrored
    // The step stays at y 0, but the fade goes by the view, whose base is put at 500 and whose top
    // is then at 500 - 600 = -100. A rabbit at 400 is behind it, one at 600 in front.
    view.setY(500);
    view.setHeight(600);
    view.setRadius(30);
    rabbit.place(0, 400);  // behind: above the base, below the top on screen
    // Each view update takes 0.02 off the alpha: 1 - 29 * 0.02 = 0.42. Five more would reach 0.32,
    // so they show the floor of 0.4.
    for (int i = 0; i < 29; ++i) s.behavior().onViewUpdate(view);
    EXPECT_NEAR(view.graphic_.alpha(), 0.42, 1e-9);
    for (int i = 0; i < 5; ++i) s.behavior().onViewUpdate(view);
    EXPECT_DOUBLE_EQ(view.graphic_.alpha(), 0.4);
    rabbit.place(0, 600);  // in front
    s.behavior().onViewUpdate(view);
    EXPECT_NEAR(view.graphic_.alpha(), 0.42, 1e-9);
    for (int i = 0; i < 40; ++i) s.behavior().onViewUpdate(view);
    EXPECT_DOUBLE_EQ(view.graphic_.alpha(), 1);

    rabbit.place(10, 20, -20);
    rabbit.setVy(-8);
    s.behavior().onPlayerCollision(rabbit);
    s.behavior().onViewUpdate(view);
    // The offset is a tenth of bumpTimer, its side chosen by odd or even, and it is laid on the
    // step's own x. It is not added to the view's last x, so the shake cannot drift.
    EXPECT_DOUBLE_EQ(view.x(), s.x - 5);  // 50, even: to the left
    s.update(0);
    s.behavior().onViewUpdate(view);
    EXPECT_DOUBLE_EQ(view.x(), s.x + 4.9);  // 49, odd: to the right
    for (int i = 0; i < 49; ++i) s.update(0);
    EXPECT_EQ(as<PoleBehavior>(s).bumpTimer, 0);
}

TEST_F(PoleBehaviorTest, SavedStatesComeBack) {
    StepData& rubble = pole();
    rubble.behavior().setDataOnLoad({{"SAVE_state", "pulverized"}});
    EXPECT_EQ(rubble.currentState(), "pulverized");
    fixedStep(rubble);  // no countdown was saved: it stands at once
    EXPECT_EQ(rubble.currentState(), "normal");
    EXPECT_FALSE(rubble.ghost);
    // A pole saved while about to break breaks as if just hit.
    StepData& hit = pole();
    hit.behavior().setDataOnLoad({{"SAVE_state", "interval"}});
    // The load puts the pole straight into interval, without the update a hit needs to get there,
    // so it breaks on the 10th update instead of the 11th.
    for (int i = 0; i < 9; ++i) fixedStep(hit);
    EXPECT_EQ(hit.currentState(), "interval");
    fixedStep(hit);
    EXPECT_EQ(hit.currentState(), "pulverized");
    EXPECT_EQ(hit.behavior().getDataOnSave(), (Json{{"SAVE_state", "pulverized"}}));
}

}  // namespace
