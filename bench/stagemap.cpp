// The map's frame with a whole area: 48 nodes of every kind over the full scroll width with their
// roads, the star gauge and the first area's background, from the sample content. One benchmark
// times the frame's update alone (the drag, the buttons' tap polling, the background's parallax,
// clouds and moon); the other the whole frame drawn by the display tree headless, with the draw
// calls and quads it took. The roads are cached as one batch, so a frame should stay near the
// draw calls of the scenery and the buttons, whatever the number of roads.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "assets/StageSelectAssets.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "data/GameNodeRecordData.h"
#include "data/UserData.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "scene/stageSelect/StageSelectBackgroundFactory.h"
#include "scene/stagemap/StageTreeView.h"
#include "scene/stagemap/StarGauge.h"
#include "stage/StageTree.h"
#include "support/FreshRun.h"
#include "support/assets/SampleContent.h"
#include "support/stagetree/StageTreeGenerator.h"

using namespace rabbit;

namespace {

// A trunk of 40 nodes of mixed kinds with side branches, spread over the map's 8800 units.
nlohmann::json wholeArea() {
    std::string trunk = "AREA1: n0:none";
    const char* kinds[] = {"", ":gift", "", ":lock(20)", "", ":event", "", ""};
    for (int i = 1; i < 40; ++i) trunk += " > n" + std::to_string(i) + kinds[i % 8];
    trunk += " > end:next";
    std::string branches;
    for (int i = 4; i < 40; i += 5) branches += "\nAREA1: n" + std::to_string(i) + " > b" + std::to_string(i) + ":gift";
    nlohmann::json json = testsupport::StageTreeGenerator::build(trunk + branches);
    int number = 0, index = 0;
    for (auto& [id, node] : json["tree"].items()) {
        if (node["node_kind"] == "GAME") node["node_name"] = std::to_string(++number);
        node["x"] = 200 + (index * 211) % 8600;
        node["y"] = 300 + (index * 397) % 850;
        ++index;
    }
    return json;
}

struct MapFrame {
    testsupport::FreshRun run;
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock{loop};
    std::unique_ptr<platform::GpuContext> gpu = platform::GpuContext::createHeadless(357, 640);
    testsupport::SampleContent content{loop};
    UserData userdata;
    std::shared_ptr<platform::Sprite> root = std::make_shared<platform::Sprite>();
    std::shared_ptr<IStageSelectBackground> background;
    std::shared_ptr<StageTreeView> view;

    MapFrame() {
        AppInfo::currentView = AppInfo::View{0, 0, 714, 1280};
        SystemAssets::assets = content.load({}, {"SHEET_STAGE_SELECT", "SHEET_SYSTEM"});
        StageSelectAssets::assets = content.load({"STAGE_SELECT_AREA1"});
        StageTree::init(wholeArea());
        for (int i = 0; i < 20; ++i)
            userdata.records().setRecord("n" + std::to_string(i), std::make_shared<GameNodeRecordData>(true, 30, 0, true, i % 2 == 0));
        userdata.syncRemoteProperties(nlohmann::json{{"num_stars", 48}});
        background = StageSelectBackgroundFactory::create("AREA1");
        background->init();
        view = std::make_shared<StageTreeView>(StageTree::getStageTree(), userdata, -8100, 0, "AREA1", nlohmann::json::array(),
                                               std::string("n20"));
        root->setScale(0.5);
        root->addChild(background->view());
        root->addChild(view);
        auto gauge = std::make_shared<StarGauge>(userdata);
        gauge->setPosition(20, 20);
        root->addChild(gauge);
    }
    ~MapFrame() {
        root->dispose();
        StageTree::reset();
    }
    // What the map scene does in a frame, and the loop's frame (tweens, the buttons' polling).
    void update() {
        view->update();
        background->scrollByRate(-view->scrollX() / 8100.0);
        background->update();
        loop.advanceFrames(1);
    }
};

void BM_StageMapUpdate(benchmark::State& state) {
    MapFrame map;
    for (auto _ : state) map.update();
}
BENCHMARK(BM_StageMapUpdate)->Unit(benchmark::kMicrosecond);

void BM_StageMapFrame(benchmark::State& state) {
    MapFrame map;
    platform::DisplayTree tree(map.gpu.get(), map.root, platform::Rectangle(0, 0, 357, 640));
    tree.start();
    for (auto _ : state) {
        map.update();
        map.gpu->clear(0, 0, 0, 1);
        tree.render();
        map.gpu->present();
    }
    state.counters["draw_calls"] = tree.frameStats().drawCalls;
    state.counters["quads"] = tree.frameStats().quads;
}
BENCHMARK(BM_StageMapFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
