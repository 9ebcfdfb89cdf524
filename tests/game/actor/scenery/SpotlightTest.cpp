// The darkness: fixed lights that move with the world, lights that follow actors and go with them,
// fading in on the tween clock, the quarter-size texture's transform.
#include <gtest/gtest.h>

#include <memory>

#include "core/AppInfo.h"
#include "game/actor/ActorManager.h"
#include "game/actor/CylinderActor.h"
#include "game/actor/scenery/Spotlight.h"
#include "game/level/Level.h"
#include "platform/display/RenderTexture.h"
#include "support/LogRecorder.h"
#include "../ViewFixture.h"

using namespace rabbit;

namespace {

// An actor of the effect pool (which runs after the spotlight's) that vanishes when told, at its
// own turn, and is then released by the manager at the end of that step.
class Marker : public CylinderActor {
public:
    void initialize() override {
        registerActor(ActorManager::PRIO_EFFECT);
        registerGraphic(ActorManager::LAYER_MAIN);
    }
    void main() override {
        if (goAtNextTurn) vanish();
    }
    bool goAtNextTurn = false;
};

class SpotlightTest : public testsupport::ViewFixture {
protected:
    Spotlight& light() { return add(std::make_unique<Spotlight>()); }
};

TEST_F(SpotlightTest, AFixedLightStandsAtItsWorldPointAndMovesWithTheWorldWhileTheDarknessStays) {
    Spotlight& s = light();
    EXPECT_EQ(s.graphic().blendMode(), "CUSTOM_MULTIPLY");
    EXPECT_EQ(s.actorGraphic()->parent(), manager.screenLayer().get());
    s.addLight(100, 300, 3);
    ASSERT_EQ(s.lights().size(), 1u);
    const IPicture& first = *s.lights()[0];
    EXPECT_EQ(first.name(), Spotlight::LIGHT_IMAGE);
    EXPECT_DOUBLE_EQ(first.scaleX(), 15);
    EXPECT_DOUBLE_EQ(first.scaleY(), 15);
    EXPECT_DOUBLE_EQ(first.alpha(), 1) << "no fade-in: lit at once";
    manager.scroll(10, -40);
    EXPECT_DOUBLE_EQ(s.worldX(first), 90);
    EXPECT_DOUBLE_EQ(s.worldY(first), 340);
    EXPECT_DOUBLE_EQ(s.x(), 0) << "the spotlight itself stays";
    EXPECT_DOUBLE_EQ(s.y(), 0);
    // A light added after the scroll stands where it was asked for, and moves on from there.
    s.addLight(-50, 200);
    const IPicture& second = *s.lights()[1];
    EXPECT_DOUBLE_EQ(s.worldX(second), -50);
    EXPECT_DOUBLE_EQ(s.worldY(second), 200);
    EXPECT_DOUBLE_EQ(second.scaleX(), 5);
    manager.scroll(0, 25);
    manager.run();
    EXPECT_DOUBLE_EQ(s.worldY(second), 175);
    EXPECT_DOUBLE_EQ(s.worldY(first), 315);
}

TEST_F(SpotlightTest, AFollowedLightStandsAtTheActorsDrawnPointPlusItsOffsetsFromTheStartAndFollowsIt) {
    Spotlight& s = light();
    auto& m = add(std::make_unique<Marker>(), 40, 500, -30);
    s.addLightOnActor(m, 0, -80, 0.3, 0.45);
    ASSERT_EQ(s.lightOnActors().size(), 1u);
    const IPicture& l = *s.lights()[0];
    EXPECT_DOUBLE_EQ(s.worldX(l), 40);
    EXPECT_DOUBLE_EQ(s.worldY(l), 500 - 30 - 80) << "the drawn point: y + z";
    EXPECT_DOUBLE_EQ(l.scaleX(), 1.5);
    EXPECT_DOUBLE_EQ(l.scaleY(), 2.25);
    m.setX(70);
    m.setZ(-60);
    manager.scroll(5, 100);
    manager.run();
    EXPECT_DOUBLE_EQ(s.worldX(l), 65);
    EXPECT_DOUBLE_EQ(s.worldY(l), 400 - 60 - 80);
    // During a cut scene the light keeps following.
    Level level(body);
    level.lock = true;
    body.levelPtr = &level;
    m.setX(-10);
    manager.run();
    EXPECT_DOUBLE_EQ(s.worldX(l), -10);
    body.levelPtr = nullptr;
}

TEST_F(SpotlightTest, ALightGoesAtTheSpotlightsNextStepAfterItsActorHasGoneAndTheOthersStay) {
    testsupport::LogRecorder log(platform::Log::Level::Debug);
    Spotlight& s = light();
    auto& first = add(std::make_unique<Marker>(), 0, 100);
    auto& second = add(std::make_unique<Marker>(), 50, 200);
    auto& third = add(std::make_unique<Marker>(), 90, 300);
    s.addLight(0, 0);
    s.addLightOnActor(first, 0, 0);
    s.addLightOnActor(second, 0, 0);
    s.addLightOnActor(third, 0, 0);
    const std::shared_ptr<IPicture> thirdLight = s.lights()[3];
    // The first vanishes at its turn, after the spotlight's; the manager releases it at the end of
    // that step, so the spotlight finds it gone at its next one (through a weak handle).
    first.goAtNextTurn = true;
    manager.run();
    EXPECT_EQ(s.lightOnActors().size(), 3u);
    // The second is marked gone between steps.
    second.vanish();
    third.setX(120);
    manager.run();
    ASSERT_EQ(s.lightOnActors().size(), 1u) << "both gone in one step, the records after them still handled";
    EXPECT_EQ(s.lightOnActors()[0]->target, &third);
    EXPECT_DOUBLE_EQ(s.worldX(*thirdLight), 120) << "the record after the removed ones moved in the same step";
    ASSERT_EQ(s.lights().size(), 2u) << "the fixed light and the third's";
    EXPECT_EQ(s.lights()[1], thirdLight);
    EXPECT_EQ(log.count(Spotlight::TRACE_DISAPPEARED), 2u);
    manager.run();
    EXPECT_EQ(s.lights().size(), 2u);
}

TEST_F(SpotlightTest, AFadingLightStartsTransparentAndIsOpaqueAfterItsTimeHoweverManyStepsRan) {
    struct Case {
        int steps;
    };
    for (const Case c : {Case{0}, Case{3}, Case{200}}) {
        Spotlight& s = light();
        auto& m = add(std::make_unique<Marker>(), 0, 100);
        s.addLight(0, 0, 1, 0.5);
        s.addLightOnActor(m, 0, 0, 1, 1, 0.5);
        for (const auto& l : s.lights()) EXPECT_DOUBLE_EQ(l->alpha(), 0);
        for (int i = 0; i < c.steps; ++i) manager.run();
        seconds(0.25);
        // Halfway with a quadratic ease-out, 1 - (1 - 0.5)^2, give or take the frame the tween
        // clock ticks on.
        for (const auto& l : s.lights()) EXPECT_NEAR(l->alpha(), 0.75, 0.05) << c.steps << " steps";
        seconds(0.3);
        for (const auto& l : s.lights()) EXPECT_DOUBLE_EQ(l->alpha(), 1) << c.steps << " steps";
        s.vanish();
        m.vanish();
        manager.run();
    }
}

TEST_F(SpotlightTest, TheDarknessTextureIsAQuarterOfTheViewAndItsTransformTakesTheViewOntoIt) {
    Spotlight& s = light();
    const AppInfo::View view = AppInfo::view();
    const platform::Matrix& m = s.textureMatrix();
    const platform::Point topLeft = m.transformPoint({-view.width / 2, view.top()});
    const platform::Point bottomRight = m.transformPoint({view.width / 2, view.bottom()});
    EXPECT_DOUBLE_EQ(topLeft.x, 0);
    EXPECT_DOUBLE_EQ(topLeft.y, 0);
    EXPECT_DOUBLE_EQ(bottomRight.x, view.width / 4);
    EXPECT_DOUBLE_EQ(bottomRight.y, view.height / 4);
    EXPECT_EQ(s.texture(), nullptr) << "no GPU here: the lights are kept and moved, nothing is drawn";
    s.addLight(0, 0);
    s.draw();
    EXPECT_EQ(s.lights().size(), 1u);
}

}  // namespace
