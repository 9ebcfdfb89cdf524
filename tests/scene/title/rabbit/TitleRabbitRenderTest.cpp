// The title rabbit of the sample content drawn on the title: standing on the title step over the
// title's sky and step pictures, with its hit parts measured but never drawn; then picked up and
// tilted on the main step with the scenery slid to the area select.
#include <gtest/gtest.h>

#include "assets/AssetProvider.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/EventLoop.h"
#include "platform/timeline/TimelineClip.h"
#include "scene/title/rabbit/AreaSelectStayState.h"
#include "scene/title/rabbit/ClampState.h"
#include "scene/title/rabbit/IStepLayerPosition.h"
#include "scene/title/rabbit/TitleAnimationLogic.h"
#include "scene/title/rabbit/TitleAnimationViewManager.h"
#include "scene/title/rabbit/TitleInputManager.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"

using namespace rabbit;

namespace {

struct StepLayer : IStepLayerPosition {
    double x = 0;
    double getStepLayerX() const override { return x; }
};

TEST(TitleRabbitRenderTest, TheSampleRabbitStandsOnTheTitleStepAndHangsFromTheFingerOnTheMainStep) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::Snapshot snapshot{platform::Rectangle(0, 0, 714, 1280), 0.5};
    testsupport::SampleSystemGroup group{{"REEL_TITLE"}};
    auto layer = std::make_shared<platform::Sprite>();
    // A plain sky, water and step under the rabbit where the title's scenery will stand.
    layer->addChild(std::make_shared<platform::Quad>(714, 1280, 0xBFE6FF));
    auto water = layer->addChild(std::make_shared<platform::Quad>(714, 140, 0x4A9FD8));
    water->setY(1140);
    auto step = layer->addChild(std::make_shared<platform::Quad>(300, 40, 0x8A6A4A));
    step->setX(360 - 150);
    step->setY(1146);
    StepLayer scenery;
    auto areaMenu = std::make_shared<platform::EventDispatcher>();
    TitleAnimationLogic logic(group.provider()->getReelTimeline("REEL_TITLE"), layer, scenery, areaMenu);
    layer->addChild(logic.getReelClip());
    logic.initializeTitle();
    for (int i = 0; i < 20; ++i) logic.update("title");

    auto picture = snapshot.take(*layer, "title-rabbit-on-the-title.png");
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0);
    EXPECT_EQ(snapshot.at(picture, 360, 1094), 0xFFFFFFu) << "the white body above the foot point";
    EXPECT_EQ(snapshot.at(picture, 360 + 250, 1094), 0xBFE6FFu) << "the sky beside it: no hit part drawn";
    for (const auto& part : logic.getReelClip()->parts())
        if (part.instance.rfind("hit_", 0) == 0) {
            EXPECT_FALSE(part.object->visible()) << part.instance;
        }

    // The main step with the scenery slid by the area select's 1500: the rabbit is drawn at
    // 1640 − 1500, and a press on its belly lifted above the pick-up height picks it up.
    scenery.x = -1500;
    step->setX(1640 - 1500 - 150);
    logic.initializeAreaSelect();
    logic.update("selectArea");
    const auto& base = logic.viewManager().inputManager().baseHitBounds().bounds;
    ASSERT_FALSE(base.isEmpty());
    auto touch = [&](platform::TouchPhase phase, double x, double y) {
        platform::Touch t;
        t.phase = phase;
        t.globalX = x + scenery.x;
        t.globalY = y;
        t.target = layer;
        platform::TouchEvent e({t});
        layer->dispatchEvent(e);
    };
    touch(platform::TouchPhase::Began, base.x + base.width / 2, base.y + base.height / 2);
    touch(platform::TouchPhase::Moved, 1760, 560);
    logic.update("selectArea");
    ASSERT_NE(dynamic_cast<ClampState*>(logic.state().get()), nullptr);
    for (int i = 0; i < 6; ++i) logic.update("selectArea");
    auto held = snapshot.take(*layer, "title-rabbit-picked-up.png");
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(held), 0);
    EXPECT_NE(logic.viewManager().getY(), 1150) << "lifted off the step";
    logic.disposeWithTextures();
}

}  // namespace
