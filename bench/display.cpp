// CPU cost of preparing and submitting one frame of a 2D display tree: the traversal, the
// transforms, the batching and the GL calls (the frame is flushed, not waited for). Target: a
// frame of 2,000 sprites of one atlas in a three-level tree in under 1 ms of CPU time.
// submit:0 is the display layer's own work; submit:1 adds the driver's, which with the software
// rasteriser (llvmpipe) includes vertex processing and binning on this thread. Build in Release
// (build/release) to measure.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>
#include <random>

#include "platform/display/DisplayTree.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/Texture.h"
#include "platform/display/TextureAtlas.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"

namespace {

using namespace platform;

// A small back buffer keeps the software rasteriser's share out of the way: what is measured is
// the work of the display layer.
constexpr int BACK_BUFFER = 256;

struct Frame {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::unique_ptr<GpuContext> gpu = GpuContext::createHeadless(BACK_BUFFER, BACK_BUFFER);
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    DisplayTree tree{gpu.get(), root, Rectangle(0, 0, BACK_BUFFER, BACK_BUFFER)};
    std::vector<std::shared_ptr<Sprite>> groups;

    Frame() { tree.start(); }

    // Full frames (prepare and submit), or the display layer's own part alone (batches built
    // and counted, nothing sent to the GPU).
    void draw(benchmark::State& state) {
        Painter::forContext(*gpu).setDryRun(state.range(0) == 0);
        for (auto _ : state) {
            // What a game frame changes: the groups move, and with them every sprite inside.
            for (std::size_t i = 0; i < groups.size(); ++i) groups[i]->setRotation(groups[i]->rotation() + 0.01);
            tree.render();
            // Presenting belongs to the render step, not to the tree: it is kept out of the
            // measured time (with llvmpipe it starts the rasteriser threads).
            state.PauseTiming();
            gpu->present();
            state.ResumeTiming();
        }
        glFinish();
        state.counters["drawCalls"] = tree.frameStats().drawCalls;
        state.counters["quads"] = tree.frameStats().quads;
    }
};

std::shared_ptr<TextureAtlas> atlasOf(int pictures) {
    BitmapData sheet(16 * pictures, 16, 0xFFFFFFFF);
    std::string xml = "<TextureAtlas>";
    for (int i = 0; i < pictures; ++i)
        xml += "<SubTexture name=\"p" + std::to_string(i) + "\" x=\"" + std::to_string(16 * i) +
               "\" y=\"0\" width=\"16\" height=\"16\"/>";
    return std::make_shared<TextureAtlas>(Texture::fromBitmapData(sheet), xml + "</TextureAtlas>", "bench");
}

void OneAtlas2000SpritesThreeLevels(benchmark::State& state) {
    Frame f;
    auto atlas = atlasOf(8);
    std::mt19937 rng(1);
    for (int g = 0; g < 20; ++g) {
        auto group = f.root->addChild(std::make_shared<Sprite>());
        group->setPosition(rng() % BACK_BUFFER, rng() % BACK_BUFFER);
        f.groups.push_back(group);
        for (int r = 0; r < 10; ++r) {
            auto row = group->addChild(std::make_shared<Sprite>());
            row->setY(r * 6);
            for (int s = 0; s < 10; ++s) {
                auto img = row->addChild(std::make_shared<Image>(atlas->getTexture("p" + std::to_string(rng() % 8))));
                img->setPosition(s * 6, 0);
                img->setScale(0.25);
                img->setRotation(0.1 * s);
                img->setAlpha(0.9);
            }
        }
    }
    f.draw(state);
}
BENCHMARK(OneAtlas2000SpritesThreeLevels)->ArgName("submit")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void TenTexturesThreeBlendModes500Sprites(benchmark::State& state) {
    Frame f;
    std::vector<std::shared_ptr<Texture>> textures;
    for (int i = 0; i < 10; ++i) textures.push_back(Texture::fromColor(16, 16, 0xFF000000u | (i * 0x151515u)));
    const char* modes[] = {BlendMode::NORMAL, BlendMode::ADD, BlendMode::MULTIPLY};
    std::mt19937 rng(2);
    for (int g = 0; g < 5; ++g) {
        auto group = f.root->addChild(std::make_shared<Sprite>());
        f.groups.push_back(group);
        for (int s = 0; s < 100; ++s) {
            auto img = group->addChild(std::make_shared<Image>(textures[rng() % 10]));
            img->setPosition(rng() % BACK_BUFFER, rng() % BACK_BUFFER);
            img->setScale(0.5);
            img->setBlendMode(modes[rng() % 3]);
        }
    }
    f.draw(state);
}
BENCHMARK(TenTexturesThreeBlendModes500Sprites)->ArgName("submit")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
