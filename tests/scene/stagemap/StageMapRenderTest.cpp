// A small map drawn headless from the sample content: nodes of every kind in their looks (open,
// cleared, closed, received, a friend on a stage, a lock short of stars), the roads between them
// and the star gauge over the first area's background; and every area's background on its own.
// The screenshots are written for a person to look at.
#include <gtest/gtest.h>

#include "platform/display/Sprite.h"
#include "platform/runtime/EventLoop.h"
#include "scene/stageSelect/StageSelectBackgroundFactory.h"
#include "scene/stagemap/StageTreeView.h"
#include "scene/stagemap/StarGauge.h"
#include "assets/AssetProvider.h"
#include "support/kit/SampleGameGroup.h"
#include "support/kit/Snapshot.h"
#include "support/stagemap/MapFixture.h"
#include "support/stagemap/SampleStageSelectGroup.h"

using namespace rabbit;

namespace {

// Two rows of nodes zig-zagging over the screen, a branch to a gift and the way on.
const char* kMap = R"(
AREA1: start:none > s1@morning > s2@noon > g1:gift > s3@evening > l1:lock(30) > s4@night > e1:event > n1:next
AREA1: s2 > g2:gift@noon > o1:soon
AREA1: ^start > p1:prev
)";

TEST(StageMapRenderTest, ASmallMapDrawsEveryKindWithItsRoads) {
    testsupport::Snapshot snapshot;  // before the pictures
    testsupport::MapFixture map;
    map.tree(kMap, [](nlohmann::json& j) {
        const std::map<std::string, std::pair<int, int>> places = {
            {"start", {120, 1120}}, {"p1", {110, 900}}, {"s1", {360, 1040}}, {"s2", {600, 900}}, {"g2", {640, 1150}},
            {"o1", {420, 1230}},   {"g1", {380, 720}}, {"s3", {140, 560}},   {"l1", {380, 420}}, {"s4", {620, 320}},
            {"e1", {420, 170}},    {"n1", {160, 120}}};
        for (const auto& [id, p] : places) {
            j["tree"][id]["x"] = p.first;
            j["tree"][id]["y"] = p.second;
        }
        j["tree"]["s3"]["node_name"] = "ex1";
    });
    map.clear("s1", true, true);
    map.clear("s2", true, false);
    map.receive("g1");
    map.clear("s3", false, false);
    map.setStars(25);
    const nlohmann::json friends = {{{"node_id", "s2"}, {"name", "うさこ"}, {"profile_image_url", "na"}, {"asset_id", "STAGE_SELECT_STAR"}}};

    testsupport::SampleStageSelectGroup area("AREA1");
    auto background = StageSelectBackgroundFactory::create("AREA1");
    background->init();
    background->scrollByRate(0.3);
    background->update();
    auto screen = std::make_shared<platform::Sprite>();
    screen->addChild(background->view());
    auto view = std::make_shared<StageTreeView>(StageTree::getStageTree(), map.userdata, -8100, 0, "AREA1", friends);
    screen->addChild(view);
    auto gauge = std::make_shared<StarGauge>(map.userdata);
    gauge->setPosition(20, 20);
    screen->addChild(gauge);

    auto bare = snapshot.take(*background->view(), "stage-map-area1-behind-nodes.png");
    auto picture = snapshot.take(*screen, "stage-map-nodes.png");
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << "a picture is missing";
    // The open stage's tile, the grey tile of the stage not yet reachable, and the gauge stand
    // out of the scenery behind them.
    const unsigned backdrop = snapshot.at(bare, 360 + 40, 1040 + 10);
    EXPECT_NE(snapshot.at(picture, 360 + 40, 1040 + 10), backdrop);
    EXPECT_NE(snapshot.at(picture, 620 + 40, 320 + 10), snapshot.at(bare, 620 + 40, 320 + 10));
    EXPECT_NE(snapshot.at(picture, 620 + 40, 320 + 10), snapshot.at(picture, 360 + 40, 1040 + 10));
    EXPECT_NE(snapshot.at(picture, 25, 45), snapshot.at(bare, 25, 45)) << "the gauge's star";
    background->view()->dispose();
}

TEST(StageMapRenderTest, EveryAreaHasItsOwnScenery) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::Snapshot snapshot;
    testsupport::SampleSystemGroup system;
    for (const char* id : {"AREA1", "AREA2", "AREA3", "AREA4", "AREA5"}) {
        SCOPED_TRACE(id);
        testsupport::SampleStageSelectGroup group(id);
        auto background = StageSelectBackgroundFactory::create(id);
        background->init();
        // Near the right end: the moon of the first three areas is high and bright.
        background->scrollByRate(0.9);
        background->update();
        auto picture = snapshot.take(*background->view(), std::string("stage-map-background-") + id + ".png");
        EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << "a picture is missing";
        // Covered from the top to the bottom edge: no backdrop shows.
        for (double y : {5.0, 640.0, 1275.0}) EXPECT_NE(snapshot.at(picture, 357, y), 0x507090u) << y;
        background->view()->dispose();
    }
}

// The sample stage tree: every area builds its map (no node the buttons cannot show), each node
// on the map's height; the second area drawn over its background around its EX branch.
TEST(StageMapRenderTest, EverySampleAreaBuildsItsMap) {
    testsupport::Snapshot snapshot;
    testsupport::MapFixture map;
    testsupport::loadSampleAssets(*map.system.provider(), {"STAGE_TREE"}, "StageMapRenderTest");
    StageTree::init(*map.system.provider()->getJSON("STAGE_TREE"));
    auto tree = StageTree::getStageTree();
    for (const auto& area : tree->areas()) {
        SCOPED_TRACE(area->areaId);
        StageTreeView view(tree, map.userdata, -8100, 0, area->areaId, nlohmann::json::array());
        int nodes = 0;
        for (const auto& node : tree->nodes()) {
            if (node->areaId != area->areaId) continue;
            ++nodes;
            EXPECT_TRUE(view.buttonOf(node->nodeId)) << node->nodeId;
            EXPECT_GE(node->y, 200) << node->nodeId << " leaves room above for its balloon";
            EXPECT_LE(node->y, 1200) << node->nodeId;
            EXPECT_LE(node->x, 8100 + 714 - 100) << node->nodeId << " can be scrolled to";
        }
        EXPECT_EQ(view.nodeContainer()->numChildren(), nodes);
        view.dispose();
    }
    // The second area, the first one cleared and the second up to its third stage, looking at it.
    for (const auto& node : tree->nodes())
        if (node->nodeKind == NodeKind::GAME && node->areaId == "AREA1") map.clear(node->nodeId, true, true);
    map.unlock("A1_LOCK");
    for (const char* id : {"A2_S01", "A2_S02", "A2_S03"}) map.clear(id, true, false);
    map.receive("A2_GIFT");
    testsupport::SampleStageSelectGroup group("AREA2");
    auto background = StageSelectBackgroundFactory::create("AREA2");
    background->init();
    auto view = std::make_shared<StageTreeView>(tree, map.userdata, -8100, 0, "AREA2", nlohmann::json::array(), std::string("A2_S03"));
    background->scrollByRate(-view->scrollX() / 8100.0);
    background->update();
    auto screen = std::make_shared<platform::Sprite>();
    screen->addChild(background->view());
    screen->addChild(view);
    auto picture = snapshot.take(*screen, "stage-map-sample-area2.png");
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << "a picture is missing";
    screen->dispose();
}

}  // namespace
