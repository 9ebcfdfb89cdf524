// CPU cost of the 3D layer and the timeline player per frame: skinning and drawing a model the
// size of the rabbit, and stepping 50 timeline clips.
#include <benchmark/benchmark.h>

#include "platform/audio/NullAudioDevice.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Animator.h"
#include "platform/scene3d/ModelLoader3D.h"
#include "platform/scene3d/Scene3D.h"
#include "platform/timeline/TimelineBundle.h"
#include "platform/timeline/TimelineClip.h"
#include "platform/timeline/TimelinePlayer.h"
#include "support/ModelFixtures.h"
#include "support/TimelineFixtures.h"
#include "tools/modelzip/ModelZipBuilder.h"

#include <epoxy/gl.h>

using namespace platform;

namespace {

std::shared_ptr<Model3D> rabbitModel() {
    return ModelLoader3D::parse(tools::ModelZipBuilder::buildZip(testsupport::rabbitSizedModelSource()), "USAGI_BENCH");
}

// One frame of animation and the skin of the new pose, as the renderer computes it.
void BM_AnimateAndSkinRabbit(benchmark::State& state) {
    auto model = rabbitModel();
    Mesh3D& mesh = model->requireMesh("mesh");
    mesh.animator()->play("timeline", Animator::Mode::Loop);
    std::vector<glm::vec3> positions;
    for (auto _ : state) {
        model->update();
        mesh.computeWorldVertices(positions);
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["vertices"] = static_cast<double>(mesh.geometry().positions.size());
    state.counters["joints"] = static_cast<double>(mesh.skin()->joints.size());
}
BENCHMARK(BM_AnimateAndSkinRabbit)->Unit(benchmark::kMicrosecond);

// A whole 3D step of a frame on the headless context: animation, skinning, upload and draw
// (llvmpipe rasterises on the CPU too, so this is the game's real cost on such a machine).
void BM_AnimateSkinAndDrawRabbit(benchmark::State& state) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::unique_ptr<GpuContext> gpu;
    try {
        gpu = GpuContext::createHeadless(480, 800);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Scene3D scene;
    auto model = rabbitModel();
    model->setScale(2.975f);
    model->setRotation({0, 90, 0});
    scene.addChild(model);
    model->requireMesh("mesh").animator()->play("run_quadruped_l", Animator::Mode::Loop);
    Camera3D camera;
    camera.setOrthographic(-240, 240, -400, 400, 0, 2 * 1500);
    camera.setPosition({0, 1500 * std::asin(1 / 1.5f), -1500 * std::acos(1 / 1.5f)});
    camera.lookAt({0, 0, 0});
    for (auto _ : state) {
        scene.update();
        gpu->clear(0, 0, 0, 1);
        Scene3D::setRenderStates(*gpu);
        scene.render(*gpu, camera);
        glFinish();
    }
}
BENCHMARK(BM_AnimateSkinAndDrawRabbit)->Unit(benchmark::kMicrosecond);

// 50 effect clips stepped by hand once each, plus the player's clock moving their nested clips.
void BM_Step50TimelineClips(benchmark::State& state) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    NullAudioDevice audio;
    TimelinePlayer player(&audio);
    auto timeline = TimelineBundle::parse(testsupport::rabbitTimelineZip(), "REEL_BENCH");
    std::vector<std::shared_ptr<TimelineClip>> clips;
    for (int i = 0; i < 50; ++i) {
        auto clip = TimelineClip::create(timeline, "", &player);
        clip->gotoAndPlay(i % 2 ? "idle" : "jump");
        clips.push_back(clip);
    }
    for (auto _ : state) {
        for (auto& c : clips) c->update();
        player.advanceTime(1.0 / 60);
        player.stopAllSounds();
    }
}
BENCHMARK(BM_Step50TimelineClips)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
