// The title's scenery at its three stops, with the area menu hanging over the middle one, drawn
// headless from the sample content: every layer and board shows its own pictures.
#include <gtest/gtest.h>

#include "data/GameNodeRecordData.h"
#include "data/PlayerProgressData.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/EventLoop.h"
#include "scene/title/AreaMenu.h"
#include "scene/title/TitleBackground.h"
#include "stage/StageTree.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/SampleTitleGroup.h"
#include "support/kit/Snapshot.h"
#include "support/stagetree/StageTreeGenerator.h"

using namespace rabbit;

namespace {

TEST(TitleSceneryRenderTest, TheStripAndTheAreaMenuDrawWithTheirOwnPictures) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::Snapshot snapshot;  // before the pictures, which go to its GPU context
    testsupport::SampleSystemGroup system;
    testsupport::SampleTitleGroup title;
    StageTree::init(testsupport::StageTreeGenerator::build(
        "AREA1: a1 > a2 > a3\nAREA2: b1 > b2\nAREA3: c1 > c2\nAREA4: d1\nAREA5: e1 > e2"));
    PlayerProgressData progress;
    for (const char* id : {"a1", "a2", "b1"}) progress.setRecord(id, std::make_shared<GameNodeRecordData>(true, 30, 0, true, true));

    auto strip = std::make_shared<platform::Sprite>();
    auto scenery = std::make_shared<TitleBackground>();
    auto menu = std::make_shared<AreaMenu>();
    strip->addChild(scenery);
    strip->addChild(menu);
    menu->init(StageTree::getStageTree()->areas(), progress);
    menu->setPosition(360, 200);
    menu->changeState(AreaMenu::AUTO_SCROLL);
    menu->setScrollByAreaId(1);
    menu->setSwingAngle(8);
    menu->updateView();

    struct Stop {
        double value;
        const char* name;
        bool menuShown;
    };
    for (const Stop& stop : {Stop{TitleBackground::FIRST, "title-scenery-first.png", false},
                             Stop{TitleBackground::MAIN, "title-scenery-area-menu.png", true},
                             Stop{TitleBackground::SETTING, "title-scenery-setting.png", false}}) {
        SCOPED_TRACE(stop.name);
        scenery->setMovingValue(stop.value);
        menu->setVisible(stop.menuShown);
        auto picture = snapshot.take(*strip, stop.name);
        EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << "a picture is missing";
        // The sky covers the top corners and the steps' stone the bottom, no backdrop shows.
        EXPECT_NE(snapshot.at(picture, 5, 5), 0x507090u);
        EXPECT_NE(snapshot.at(picture, 709, 1275), 0x507090u);
    }
    // The area select's step stands at x 290 on the bottom edge.
    scenery->setMovingValue(TitleBackground::MAIN);
    menu->setVisible(false);
    auto picture = snapshot.take(*strip, "title-scenery-area-menu-step.png");
    const unsigned sky = snapshot.at(picture, 290, 600);
    EXPECT_NE(snapshot.at(picture, 290, 1250), sky);
}

}  // namespace
