// Asset pipeline: decrypt-and-decode throughput of a 10 MB asset set read from the cache (AES
// decrypts at about 6 GB/s here, so the decoders should dominate: compare AssetDecryptOnly), and
// cold (download) versus warm (cache) loads of a 200-entry family from the loopback server.
#include <benchmark/benchmark.h>

#include <sstream>

#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "assets/decryptAsset.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "support/FreshRun.h"
#include "support/TestSupport.h"
#include "support/assets/AssetGenerator.h"
#include "support/assets/AssetServer.h"
#include "support/assets/MemoryRevisionStore.h"

namespace {

using namespace rabbit;
using testsupport::AssetGenerator;

// About 10 MB: level-like JSON and layout-like XML documents, textures and a few sounds.
std::string tenMegabytes() {
    std::ostringstream d;
    d << "family ALL:";
    for (int i = 0; i < 20; ++i) d << " J" << i << " X" << i;
    for (int i = 0; i < 8; ++i) d << " P" << i;
    for (int i = 0; i < 4; ++i) d << " S" << i;
    d << '\n';
    for (int i = 0; i < 20; ++i) d << "JSON J" << i << " bytes=262144\nXML X" << i << " bytes=220000\n";
    for (int i = 0; i < 8; ++i) d << "PNG_TEXTURE P" << i << " size=256x256\n";
    for (int i = 0; i < 4; ++i) d << "SE S" << i << " seconds=1.5\n";
    return d.str();
}

std::string family200() {
    std::ostringstream d;
    d << "family MANY:";
    for (int i = 0; i < 200; ++i) d << " E" << i;
    d << '\n';
    for (int i = 0; i < 200; ++i) d << "JSON E" << i << " bytes=2048\n";
    return d.str();
}

void AssetDecryptAndDecode(benchmark::State& state) {
    testsupport::FreshRun run;  // the game's front ends keep their state in a run
    testsupport::TempDir server, cache;
    platform::Settings::set("CACHE_DIR", cache.path().string());
    auto set = AssetGenerator::write(tenMegabytes(), server.path());
    // Put the files where the cache keeps them; revision 0 makes them current.
    testsupport::MemoryRevisionStore store;
    std::int64_t bytes = 0;
    for (const auto& e : set.entries) {
        testsupport::writeFile(cache.path() / AssetProvider::CACHE_BASE_DIRECTORY / e.file, platform::toString(e.content));
        bytes += static_cast<std::int64_t>(e.content.size());
    }
    Assets::init(set.catalogue());
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    for (auto _ : state) {
        AssetProvider provider;
        auto p = provider.loadFamily("ALL", store);
        while (p.isPending()) loop.drain();
        if (p.isRejected()) state.SkipWithError(p.error().message().c_str());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    Assets::clear();
    platform::Settings::reset();
}

void AssetDecryptOnly(benchmark::State& state) {
    const platform::Bytes file = AssetGenerator::enciphered(std::string(10 << 20, 'x'));
    for (auto _ : state) {
        platform::Bytes copy = file;
        benchmark::DoNotOptimize(decryptAsset(copy));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

void FamilyLoad(benchmark::State& state, bool warm) {
    testsupport::FreshRun run;  // the game's front ends keep their state in a run
    testsupport::TempDir serverDir, cache;
    platform::Settings::set("CACHE_DIR", cache.path().string());
    testsupport::AssetServer server(serverDir.path());
    server.use();
    auto set = AssetGenerator::write(family200(), serverDir.path());
    Assets::init(set.catalogue());
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::HttpClient client(loop);
    testsupport::MemoryRevisionStore store;
    auto loadAll = [&] {
        AssetProvider provider(&client);
        auto p = provider.loadFamily("MANY", store);
        loop.runUntil([&] { return !p.isPending(); }, 120000);
        if (!p.isFulfilled()) state.SkipWithError("the family did not load");
    };
    if (warm) loadAll();
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            std::filesystem::remove_all(cache.path() / AssetProvider::CACHE_BASE_DIRECTORY);
            store.revisions.clear();
            state.ResumeTiming();
        }
        loadAll();
    }
    state.counters["requests"] = static_cast<double>(server.totalRequests());
    Assets::clear();
    platform::Settings::reset();
}

void FamilyLoadCold(benchmark::State& state) { FamilyLoad(state, false); }
void FamilyLoadWarm(benchmark::State& state) { FamilyLoad(state, true); }

}  // namespace

BENCHMARK(AssetDecryptAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(AssetDecryptOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(FamilyLoadCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FamilyLoadWarm)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
